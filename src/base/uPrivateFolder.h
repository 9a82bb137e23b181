#pragma once
// Private folders of the user (decrypted working copies, the program's socket).

#include <QString>

// AFolder is created with mode 0700 when missing and narrowed to 0700 when wider; EInOutError when it
// cannot be created, or exists as a symbolic link, as something other than a folder or owned by another
// user. Returns it with a trailing '/'. GetTempDir is this check on the private temporary folder.
QString EnsurePrivateFolder(const QString& AFolder);
