// Password strength: character entropy weighted by length, scaled by how irregular the password is
// on a German keyboard and in its character codes.

#include "uEncryptionSupport.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// German keyboard, unshifted then shifted.
const QString KeyboardLayout =
    QStringLiteral("^1234567890ß´qwertzuiopü+asdfghjklöä#<yxcvbnm,.-°!\"§$%&/()=?`QWERTZUIOPÜ*ASDFGHJKLÖÄ'>YXCVBNM;:_");

// Shannon entropy in bits of a sequence of symbols.
double Entropy(const std::vector<int>& aSymbols) {
    if (aSymbols.empty())
        return 0;
    QHash<int, int> counts;
    for (int symbol : aSymbols)
        ++counts[symbol];
    double result = 0;
    const double total = double(aSymbols.size());
    for (int count : std::as_const(counts)) {
        const double p = count / total;
        result -= p * std::log2(p);
    }
    return result;
}

} // namespace

double TCipherData::PassphraseQuality(const QString& Password) {
    const qsizetype length = Password.size(); // UTF-16 code units
    std::vector<int> codes;
    codes.reserve(std::size_t(length));
    for (QChar c : Password)
        codes.push_back(c.unicode());

    double q = Entropy(codes);
    if (q == 0)
        return 0;
    q = std::log10(double(length)) * q;

    std::vector<int> keys;
    keys.reserve(codes.size());
    for (QChar c : Password) {
        const qsizetype position = KeyboardLayout.indexOf(c);
        keys.push_back(position >= 0 ? int(position) + 1 : c.unicode());
    }
    for (std::size_t i = 0; i + 1 < keys.size(); ++i)
        keys[i] = std::abs(keys[i] - keys[i + 1]);
    const double kb = Entropy(keys);

    std::vector<int> steps;
    for (std::size_t i = 0; i + 1 < codes.size(); ++i)
        steps.push_back(std::abs(codes[i] - codes[i + 1]));
    const double cd = Entropy(steps);

    double c = kb + cd;
    if (c != 0)
        c = c / 64;
    return std::min(std::fabs(q * c), 1.0);
}
