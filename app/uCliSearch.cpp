#include "uCliCommands.h"

#include "uBaseSystem.h"
#include "uCliJsonWriter.h"

#include <optional>

namespace {
// The snippets of a listing's lines. A long listing looks for page-text files once: without any, no object
// is looked up (a query per object took a third of a broad search's time); with some, only they are opened.
class TListingSnippets {
public:
    TListingSnippets(TBaseSystem& ACore, const QStringList& ATerms, qsizetype ALines) : FCore(ACore), FTerms(ATerms) {
        if (!FTerms.isEmpty() && ALines >= FolderWalkFrom)
            FExisting = FCore.PageTextFiles();
    }
    TSnippet Of(TObjectType AType, const QString& AID) {
        if (FExisting && FExisting->isEmpty())
            return {};
        return FCore.SearchSnippet(AType, AID, FTerms, FExisting ? &*FExisting : nullptr);
    }

private:
    // From this many lines one walk of the instance folder costs less than the lookups it saves.
    static constexpr qsizetype FolderWalkFrom = 200;
    TBaseSystem& FCore;
    const QStringList& FTerms;
    std::optional<QSet<QString>> FExisting;
};

// "type<TAB>id<TAB>name" per object, and "<TAB>S. page: snippet" below it where the text is known; only
// each object's ID and name are read.
void WriteLines(TBaseSystem& ACore, const QString& AWords, const QStringList& ATerms, QByteArray& AOut) {
    TSearchHitGroups groups;
    ACore.GetSearchHitsByFulltextSearchResult(groups, AWords);
    qsizetype lines = 0;
    for (const TSearchHitList& hits : groups)
        lines += hits.size();
    TListingSnippets snippets(ACore, ATerms, lines);
    QString text;
    for (size_t g = 0; g < groups.size(); ++g) {
        const TObjectType type = TFulltextSearchResult::Groups[g];
        const QString typeName = EnumName(type);
        for (const TSearchHit& hit : std::as_const(groups[g])) {
            text += typeName + u'\t' + hit.FID + u'\t' + hit.FName + u'\n';
            const TSnippet snippet = snippets.Of(type, hit.FID);
            if (snippet.IsValid())
                text += QStringLiteral("\tS. ") + QString::number(snippet.Page) + QStringLiteral(": ") +
                        snippet.Marked() + u'\n';
        }
    }
    AOut += text.toUtf8();
}

// The whole records as a JSON array, each with "objecttype" and, where the text is known, "snippet" and
// "page".
void WriteJson(TBaseSystem& ACore, const QString& AWords, const QStringList& ATerms, QByteArray& AOut) {
    TMeetingList meetings;
    TAgendaItemList items;
    TWebDocumentList docs;
    TMeetingDocumentList meetingDocs;
    TAgendaItemDocumentList itemDocs;
    TNoteList notes;
    TUserDocumentList userDocs;
    ACore.GetListsByByFulltextSearchResult(meetings, items, docs, meetingDocs, itemDocs, notes, userDocs, AWords);
    TListingSnippets snippets(ACore, ATerms,
                              meetings.size() + items.size() + docs.size() + meetingDocs.size() + itemDocs.size() +
                                  notes.size() + userDocs.size());
    TCliJsonArrayWriter json(AOut);
    auto add = [&](const auto& AList, TObjectType AType) {
        for (const auto& r : AList) {
            json.BeginObject(r);
            json.AddNumber("objecttype", static_cast<int>(AType));
            const TSnippet snippet = snippets.Of(AType, r.FID);
            QString marked;
            if (snippet.IsValid()) {
                marked = snippet.Marked();
                json.AddText("snippet", marked);
                json.AddNumber("page", snippet.Page);
            }
            json.EndObject();
        }
    };
    add(meetings, TObjectType::otMeeting);
    add(items, TObjectType::otAgendaItem);
    add(docs, TObjectType::otWebDocument);
    add(meetingDocs, TObjectType::otMeetingDocument);
    add(itemDocs, TObjectType::otAgendaItemDocument);
    add(notes, TObjectType::otNote);
    add(userDocs, TObjectType::otUserDocument);
    json.Finish();
}
} // namespace

int RunSearchCommand(TBaseSystem& ACore, const TCliArgs& AArgs, QByteArray& AOut) {
    const QString text = AArgs.Word(1, "TEXT");
    const QString words = ACore.PerformFulltextSearch(text, AArgs.AndSearch);
    const QStringList terms = SnippetTerms(text, AArgs.AndSearch);
    if (AArgs.Json)
        WriteJson(ACore, words, terms, AOut);
    else
        WriteLines(ACore, words, terms, AOut);
    return 0;
}
