#pragma once
// Event lists: an ordered set of bound callbacks (object and member function) that a list frame notifies
// about clicks, selections and changes. A handler is identified by its object and its member function, so
// adding the same binding twice keeps one entry and removing works without keeping a token.
//
// Ownership: the list does not own the bound objects; a subscriber removes itself before it dies (or lives
// as long as the publisher, as the frames of one page do). Thread: user-interface thread only.
// Errors: none; a handler's exception passes to the caller of Notify (later handlers are not called).

#include "uConsts.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstring>
#include <functional>
#include <typeindex>
#include <vector>

template <typename... TArgs> class TCustomEvents {
public:
    // A bound callback: the object, the member function's identity and the call itself.
    class THandler {
    public:
        template <typename C> static THandler Bind(C* AObject, void (C::*AMethod)(TArgs...)) {
            THandler h;
            h.FObject = AObject;
            h.FClass = std::type_index(typeid(C));
            static_assert(sizeof(AMethod) <= sizeof(h.FCode), "member function pointer too large");
            std::memcpy(h.FCode.data(), &AMethod, sizeof(AMethod));
            h.FCall = [AObject, AMethod](TArgs... AArgs) { (AObject->*AMethod)(AArgs...); };
            return h;
        }
        // Two handlers are the same when object, class and member function are.
        bool SameAs(const THandler& AOther) const {
            return FObject == AOther.FObject && FClass == AOther.FClass && FCode == AOther.FCode;
        }
        void operator()(TArgs... AArgs) const { FCall(AArgs...); }

    private:
        THandler() = default;
        const void* FObject = nullptr;
        std::type_index FClass = std::type_index(typeid(void));
        std::array<unsigned char, 2 * sizeof(void*)> FCode{};
        std::function<void(TArgs...)> FCall;
    };

    // Appends the handler unless the same binding is already present.
    void Add(const THandler& AHandler) {
        if (IndexOf(AHandler) < 0)
            FHandlers.push_back(AHandler);
    }
    template <typename C> void Add(C* AObject, void (C::*AMethod)(TArgs...)) { Add(THandler::Bind(AObject, AMethod)); }
    // Removes the matching entry and closes the gap; an unknown handler changes nothing.
    void Remove(const THandler& AHandler) {
        const int i = IndexOf(AHandler);
        if (i >= 0)
            FHandlers.erase(FHandlers.begin() + i);
    }
    template <typename C> void Remove(C* AObject, void (C::*AMethod)(TArgs...)) {
        Remove(THandler::Bind(AObject, AMethod));
    }
    // Calls every handler in the order of addition. A copy is iterated, so a handler may add or remove
    // handlers (the change takes effect at the next notification).
    void Notify(TArgs... AArgs) const {
        const std::vector<THandler> handlers = FHandlers;
        for (const THandler& h : handlers)
            h(AArgs...);
    }
    int Count() const { return static_cast<int>(FHandlers.size()); }

private:
    int IndexOf(const THandler& AHandler) const {
        for (std::size_t i = 0; i < FHandlers.size(); ++i)
            if (FHandlers[i].SameAs(AHandler))
                return static_cast<int>(i);
        return -1;
    }
    std::vector<THandler> FHandlers;
};

// Sender, object ID, object type, second (parent or linked) object ID and type.
class TSelectObjectEvents : public TCustomEvents<QObject*, const QString&, TObjectType, const QString&, TObjectType> {
public:
    using TCustomEvents::Notify;
    // Without a second object: "-1" and otNONE.
    void Notify(QObject* ASender, const QString& AObjectID, TObjectType AObjectType) const {
        Notify(ASender, AObjectID, AObjectType, QStringLiteral("-1"), TObjectType::otNONE);
    }
};

// Sender, note ID, ID and type of the annotated object.
class TNoteChangedEvents : public TCustomEvents<QObject*, const QString&, const QString&, TObjectType> {};

// Plain notifications (Sender).
class TNotifyEvents : public TCustomEvents<QObject*> {};
