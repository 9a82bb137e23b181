#pragma once
// What the file viewer shows for a document version: a stored ".pdf" is decrypted into memory, any other
// type shows the placeholder "FileNotViewable.pdf" of the program folder; a name without stored file
// shows its substitute (static file, shipped document, "FileNotFound.pdf").
// Thread: the core's thread. Errors: EBaseSystem for a stored file that cannot be decrypted; EInOutError
// "Datei "%s" nicht vorhanden." when the plain file to show does not exist.

#include "uBaseSystem.h"

TStoredFileContent FileViewerSource(TBaseSystem& ACore, const TPDFVersion& AVersion);
