#include "uCliCommands.h"

#include "uBaseSystem.h"
#include "uCliJson.h"

#include <QJsonArray>
#include <QJsonDocument>

int RunSearchCommand(TBaseSystem& ACore, const TCliArgs& AArgs, QByteArray& AOut) {
    const QString text = AArgs.Word(1, "TEXT");
    const QString words = ACore.PerformFulltextSearch(text, AArgs.AndSearch);
    const QStringList terms = SnippetTerms(text, AArgs.AndSearch);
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
            // Where the text of a document (or of a meeting's or agenda item's documents) is known.
            const TSnippet snippet = ACore.SearchSnippet(AType, r.FID, terms);
            if (snippet.IsValid()) {
                o.insert(QStringLiteral("snippet"), snippet.Marked());
                o.insert(QStringLiteral("page"), snippet.Page);
            }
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
            if (o.contains(QStringLiteral("snippet")))
                AOut += QStringLiteral("\t%1: %2\n")
                            .arg(QStringLiteral("S. %1").arg(o.value(QStringLiteral("page")).toInt()),
                                 o.value(QStringLiteral("snippet")).toString())
                            .toUtf8();
        }
    }
    return 0;
}
