#pragma once
// Test support of the list frame tests: the lines of a frame as texts, identities as texts.

#include "eListViewBase.h"
#include "uDateTime.h"
#include "uTestChild.h"

#include <QByteArray>

#include <QStringList>

inline TDateTime Day(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0) {
    return TDateTime::EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0);
}

// A list frame of a view: Setup names a frame after the panel it is put in and its class.
template <typename T> T* Frame(const QObject& AView, const char* APanel) {
    const QByteArray name = QByteArray(APanel) + T::staticMetaObject.className();
    return Child<T>(AView, name.constData());
}

// The lines as "text" for data lines and "# text" for headers.
inline QStringList Lines(const TListViewFrame& AFrame) {
    QStringList lines;
    const TListViewModel& m = AFrame.Model();
    for (int r = 0; r < m.Count(); ++r)
        lines << (m.Line(r).IsData() ? m.Line(r).Text : QStringLiteral("# ") + m.Line(r).Text);
    return lines;
}

inline QString Identity(const TBaseObject& AObject) {
    return QStringLiteral("%1/%2/%3/%4")
        .arg(AObject.ObjectID, EnumName(AObject.ObjectType), AObject.ObjectID2, EnumName(AObject.ObjectType2));
}
