#pragma once
// The rules for the server address typed into the instance dialog: normalisation while typing, completion
// when the field is left, and the validity check that guards every connection test. Pure functions.
// Thread: any. Errors: none.

#include <QString>

// The text and caret position after normalising.
struct TNormalizedURL {
    QString Text;
    int Caret = 0;
};

// Normalises a typed address: lower case, "\" → "/", a pasted page address cut back before its ".mvc"
// segment, every "http://" → "https://" except a leading one that names a loopback host (127.0.0.0/8, ::1,
// localhost; the REST client accepts plain HTTP only there). The caret keeps its distance from the end.
TNormalizedURL NormalizeInstanceURL(const QString& AText, int ACaret);
inline QString NormalizeInstanceURL(const QString& AText) { return NormalizeInstanceURL(AText, AText.size()).Text; }

// Completion on leaving the field and before a test or saving: surrounding blanks and trailing "/" are
// dropped (the client appends "/api"), and a non-empty address without "http://" or "https://" gets
// "https://" in front.
QString CompleteInstanceURL(const QString& AText);

// Whether the text is an address the instance dialog accepts (http or https, a dotted host, an optional
// path of URL characters; compared ignoring case, \w in its ASCII sense).
bool IsValidInstanceURL(const QString& AText);

// Whether an address names this computer (127.0.0.0/8, ::1 or localhost).
bool IsLoopbackURL(const QString& AText);
