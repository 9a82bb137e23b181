// Password quality. Expected values were worked out by hand (ab, qwer) and with a separate script.

#include "CipherTestSupport.h"

namespace {

TEST(PassphraseQuality, KnownValues) {
    const std::pair<const char16_t*, double> cases[] = {
        {u"", 0},
        {u"a", 0}, // one character: no entropy, log10(1) = 0
        {u"€", 0},
        {u"aaaa", 0}, // no character entropy
        {u"éé", 0},
        {u"ab", 0.00470359368224971},  // log10(2) * 1 * (H[17,43] = 1 + H[1] = 0) / 64
        {u"qwer", 0.0450837690629924}, // keyboard steps 1,1,1 and codes 6,18,13
        {u"asdf", 0.0450837690629924},
        {u"abababab", 0.0076701188427876},
        {u"Grüße", 0.109598565130916},
        {u"Passwort", 0.215651200886628},
        {u"Sommer2024!", 0.292146334680847},
        {u"Tr0ub4dour&3", 0.358826799815989},
        {u"correct horse battery staple", 0.635685127161124},
        {u"😀😀", 0.00763184532150674},                    // four UTF-16 code units, two distinct
        {u"X7#kQ!m2Lp$9zR@wT5&vB8^nC3*hJ6(fD1)gS4%", 1}, // capped
    };
    for (const auto& [password, expected] : cases) {
        const QString text = QString::fromUtf16(password);
        EXPECT_NEAR(TCipherData::PassphraseQuality(text), expected, 1e-12) << Text(text);
    }
}

} // namespace
