#pragma once
// TdmResources: the shared icon list. Icon numbers quoted by every view are positions in Icons();
// ImageIndex(n) is n. The pictures are SVG files drawn by icons/make_icons.py and compiled in.
// Thread: user-interface thread (creates pixmaps).

#include <QIcon>
#include <QList>

class TdmResources {
public:
    static constexpr int IconCount = 85;

    // The program's one resource module (created on first use).
    static TdmResources& Instance();

    const QList<QIcon>& Icons() const { return FIcons; }
    // The icon at position AIndex; an empty icon outside 0..84 (a view asking for none).
    QIcon Icon(int AIndex) const;
    static int ImageIndex(int AIndex) { return AIndex; }
    // The program's own icon (window and desktop entry).
    static QIcon AppIcon();

    // Well-known positions used by the main window.
    enum : int { iconStart = 0, iconIndexing = 14, iconWarning = 18, iconError = 19, iconSynchronising = 67 };

private:
    TdmResources();
    QList<QIcon> FIcons;
};
