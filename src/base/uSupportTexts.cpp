/*
 * Compares version strings, replaces line breaks and matches regular expressions, raising
 * EConvertError on malformed input.
 */
#include "uSupport.h"

#include <QRegularExpression>

namespace {
int VersionPart(const QStringList& AParts, qsizetype AIndex, const QString& AVersion) {
    if (AIndex >= AParts.size())
        return 0;
    bool ok = false;
    const int value = AParts.at(AIndex).toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" ist keine gültige Versionsnummer.").arg(AVersion));
    return value;
}
} // namespace

// Returns -1, 0 or 1, comparing dot-separated parts as numbers and counting missing parts as 0:
// "1.10" beats "1.9", and "1.2" equals "1.2.0". Equal strings return 0 before any parsing. A part
// that is not a number raises EConvertError naming its whole version.
int CompareVersions(const QString& A, const QString& B) {
    if (A == B)
        return 0;
    const QStringList partsA = A.split(QLatin1Char('.'));
    const QStringList partsB = B.split(QLatin1Char('.'));
    const qsizetype count = std::max(partsA.size(), partsB.size());
    for (qsizetype i = 0; i < count; ++i) {
        const int a = VersionPart(partsA, i, A);
        const int b = VersionPart(partsB, i, B);
        if (a != b)
            return a > b ? 1 : -1;
    }
    return 0;
}

QString ReplaceLineBreaks(const QString& AText, const QString& AReplacement) {
    // CRLF is replaced first so that it yields one replacement, not two; a lone CR is kept.
    return QString(AText).replace(QLatin1String("\r\n"), AReplacement).replace(QLatin1Char('\n'), AReplacement);
}

// Matches anywhere in AText, not only the whole text.
bool RegExMatches(const QString& AText, const QString& APattern, bool AIgnoreCase) {
    const QRegularExpression re(APattern, AIgnoreCase ? QRegularExpression::CaseInsensitiveOption
                                                      : QRegularExpression::NoPatternOption);
    if (!re.isValid())
        throw EConvertError(QStringLiteral("Ungültiger regulärer Ausdruck \"%1\": %2").arg(APattern, re.errorString()));
    return re.match(AText).hasMatch();
}
