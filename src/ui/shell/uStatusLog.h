#pragma once
// TStatusLog: the in-memory status log of the main window (the last 250 lines), followed by the settings
// dialog through a callback, cleared on request and saved to a file with the device information.
// Display-free; user-interface thread.

#include "uConsts.h"
#include "uDateTime.h"

#include <QStringList>

#include <functional>

class TStatusLog {
public:
    static constexpr int MaxLines = 250;
    using TLogTextAdded = std::function<void(const QString& ALine)>;

    // Appends "I:"/"W:"/"E:"/"D:" + "dd.MM.yyyy hh:mm:ss" + " " + the message with line breaks as blanks;
    // drops the first line when the log is full. Returns the line.
    QString Add(const QString& AMessage, TStatusType AType, TDateTime ATime);
    const QStringList& Lines() const { return FLines; }
    void Clear() { FLines.clear(); }

    // The callback of the settings dialog; unbind with an empty function.
    void SetOnLogTextAdded(TLogTextAdded ACallback) { FOnLogTextAdded = std::move(ACallback); }

    // Writes the lines as UTF-8 followed by DeviceInformationText(); raises EInOutError on failure (the
    // file is replaced only when complete).
    void SaveToFile(const QString& AFileName) const;
    // Line break, "Geräteinformationen: <processor> ", line break, "Betriebssystem: <os> ", line break,
    // "Plattform-Architektur: <arch> ", line break, "App-Version: <version> (<bits> Bit)".
    static QString DeviceInformationText();
    // The build's pointer width (64 on the usual builds).
    static int AppBitness() { return int(sizeof(void*) * 8); }

private:
    QStringList FLines;
    TLogTextAdded FOnLogTextAdded;
};
