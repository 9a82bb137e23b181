// Feeds untrusted bytes to the page-text file's decoder, as they come out of a decrypted ".pt" file (a
// file written by an older or damaged program, or planted). Whatever the decoder accepts must keep its
// promises: ascending page numbers within the page count, a text that encodes back to a file the decoder
// reads the same way, and a snippet that lies inside its text.

#include "uFuzzSupport.h"
#include "uPageTextFile.h"
#include "uSnippet.h"

#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool aCondition, const char* aWhat) {
    if (!aCondition) {
        std::fprintf(stderr, "broken promise: %s\n", aWhat);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TPageTexts texts;
    texts.PageCount = 4;
    texts.Pages = {TPageText{1, QStringLiteral("Haushaltssatzung 2025\nDer Rat beschließt")},
                   TPageText{3, QStringLiteral("Grundsteuer-\nhebesatz 500 v. H.\nΣύνοψη ﬁnanzen")}};
    WriteFuzzSeed(QStringLiteral("two-pages"), EncodePageTexts(texts));
    texts.Pages.clear();
    WriteFuzzSeed(QStringLiteral("no-text"), EncodePageTexts(texts));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QByteArray input = FuzzBytes(aData, aSize);
    TPageTexts texts;
    if (!DecodePageTexts(input, texts)) {
        Check(texts.PageCount == 0 && texts.Pages.isEmpty(), "a refused file leaves texts behind");
        return 0;
    }
    int last = 0;
    for (const TPageText& page : std::as_const(texts.Pages)) {
        Check(page.Page > last && page.Page <= texts.PageCount, "page numbers out of order or range");
        last = page.Page;
    }
    // Invalid UTF-8 is replaced when read, so the bytes may change once; after that they are stable.
    const QByteArray encoded = EncodePageTexts(texts);
    TPageTexts again;
    Check(DecodePageTexts(encoded, again), "the decoder refuses what the encoder wrote");
    Check(again.PageCount == texts.PageCount && again.Pages.size() == texts.Pages.size(), "page count changed");
    for (qsizetype i = 0; i < texts.Pages.size(); ++i)
        Check(again.Pages[i].Page == texts.Pages[i].Page && again.Pages[i].Text == texts.Pages[i].Text,
              "a page changed on the way through the encoder");

    const TSnippet snippet = FindSnippet(texts, SnippetTerms(QStringLiteral("hebesatz \"der rat\" ß"), false));
    if (snippet.IsValid()) {
        Check(snippet.Page <= texts.PageCount, "snippet page beyond the document");
        Check(snippet.HitStart >= 0 && snippet.HitLength > 0 &&
                  snippet.HitStart + snippet.HitLength <= snippet.Text.size(),
              "snippet hit outside its text");
        snippet.Marked();
    }
    return 0;
}
