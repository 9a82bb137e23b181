#include "uCliCommands.h"

#include "uBaseSystem.h"
#include "uCliJson.h"

#include <QJsonArray>
#include <QJsonDocument>

int RunSearchCommand(TBaseSystem& ACore, const TCliArgs& AArgs, QByteArray& AOut) {
    const QString words = ACore.PerformFulltextSearch(AArgs.Word(1, "TEXT"), AArgs.AndSearch);
    TMeetingList meetings;
    TAgendaItemList items;
    TWebDocumentList docs;
    TMeetingDocumentList meetingDocs;
    TAgendaItemDocumentList itemDocs;
    TNoteList notes;
    TUserDocumentList userDocs;
    ACore.GetListsByByFulltextSearchResult(meetings, items, docs, meetingDocs, itemDocs, notes, userDocs, words);
    QJsonArray all;
    auto add = [&](const auto& AList, TObjectType AType) {
        for (const auto& r : AList) {
            QJsonObject o = ToJson(r);
            o.insert(QStringLiteral("objecttype"), static_cast<int>(AType));
            all.append(o);
        }
    };
    add(meetings, TObjectType::otMeeting);
    add(items, TObjectType::otAgendaItem);
    add(docs, TObjectType::otWebDocument);
    add(meetingDocs, TObjectType::otMeetingDocument);
    add(itemDocs, TObjectType::otAgendaItemDocument);
    add(notes, TObjectType::otNote);
    add(userDocs, TObjectType::otUserDocument);
    if (AArgs.Json) {
        AOut += QJsonDocument(all).toJson(QJsonDocument::Indented);
    } else {
        for (const QJsonValue& v : std::as_const(all)) {
            const QJsonObject o = v.toObject();
            AOut += QStringLiteral("%1\t%2\t%3\n")
                        .arg(EnumName(ObjectTypeFromOrdinal(o.value(QStringLiteral("objecttype")).toInt())),
                             o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("name")).toString())
                        .toUtf8();
        }
    }
    return 0;
}
