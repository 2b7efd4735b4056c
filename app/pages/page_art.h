#pragma once
// The program's artwork, drawn by the program itself: button pictures and caption icons by
// their resource numbers, and the header banners (182 for the pages, 181 for the About box).
// A picture takes its colours from the palette of the face it lies on (program_look.h).

#include "app/pages/program_look.h"

#include <QIcon>
#include <QWidget>

// Resource numbers of the pictures.
inline constexpr int IDB_PNG_ADD = 133;
inline constexpr int IDB_PNG_BACK = 138;
inline constexpr int IDB_PNG_CLOSE = 144;
inline constexpr int IDB_PNG_HELP = 147;
inline constexpr int IDB_PNG_NEXT = 157;
inline constexpr int IDB_PNG_REMOVE = 164;
inline constexpr int IDB_PNG_REMOVE_ALL = 165;
inline constexpr int IDB_PNG_SEARCH = 170;
inline constexpr int IDB_PNG_STOP = 172;
inline constexpr int IDB_PNG_RUN_TASK = 187;
inline constexpr int IDI_CAPTION_CLOSE = 131;
inline constexpr int IDI_CAPTION_MINIMIZE = 155;
inline constexpr int IDB_PAGE_BANNER = 182;
inline constexpr int IDB_ABOUT_BANNER = 181;

// The picture with this resource number, drawn for a button face of `palette`; a null icon
// for an unknown number.
QIcon PageImage(int nResourceId, const QPalette& palette = ProgramPalette());

// The header picture: a gradient band with the product's emblem and name.
class CBannerWidget : public QWidget {
public:
    CBannerWidget(int nBitmapId, QWidget* pParent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_nBitmapId;
};
