#pragma once
// Where a program finds the files shipped with it ("Hilfe.pdf", the substitute documents, "Background.png",
// the "StartUp" folder).

#include <QString>

// Folder of the shipped files of a program in AAppDir, with a trailing '/': the installed layout's data
// folder beside it (programs in bin/, shipped files in share/tavolind/) when that folder exists, else
// AAppDir itself (the build tree, a program folder that holds everything).
QString GetShippedFilesDir(const QString& AAppDir);
