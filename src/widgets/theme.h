/*
 * Holds colour strings, style sheets, font family names and the resource path prefix as constexpr
 * values for style sheets and painting code. The combo box sheet is assembled from a shared macro
 * that is undefined right after use, so it does not reach files that include this header.
 */
#pragma once

#include <QColor>

// The dark look shared by every form: colours, the style sheets that several
// widgets use, font families and the embedded picture paths.
namespace Theme {

// Colours as style-sheet strings, some in hex and some in rgb() form.
inline constexpr char Background[] = "#222831";
inline constexpr char Surface[] = "#393e46";
inline constexpr char Accent[] = "#00ADB5";
inline constexpr char AccentHover[] = "rgb(0, 205, 212)";
inline constexpr char Foreground[] = "#EEEEEE";
inline constexpr char Highlight[] = "rgb(255, 200, 0)";

// Family names only; Theme::font maps each one to narrow substitute faces when it is not
// installed.
inline constexpr char FontLight[] = "Bahnschrift Light";
inline constexpr char FontTitle[] = "Bahnschrift";
inline constexpr char FontTabs[] = "Blogger Sans Light";

// Qt resource path prefix that Resources::icon prepends to a picture name.
inline constexpr char IconPrefix[] = ":/icon/icon/";

inline constexpr char windowBackgroundStyle[] = "background-color: rgb(34, 40, 49)";
// Painting code takes this QRgb, style sheets the string form above it.
inline constexpr QRgb windowBackground = qRgb(34, 40, 49); // the same colour, for painting
inline constexpr char labelTextStyle[] = "color: rgb(238, 238, 238);";
// Background-coloured text on the Accent colour, with no border.
inline constexpr char accentLabelStyle[] =
    "color: #222831;\nbackground-color:#00ADB5;\nborder:transparent;";
inline constexpr char accentButtonStyle[] =
    "QPushButton {\ncolor: #222831;\nbackground-color:#00ADB5;\nborder:transparent;\n}\n";
// The accent button rule plus a hover colour equal to AccentHover and a separate pressed colour.
inline constexpr char accentButtonHoverStyle[] =
    "QPushButton {\ncolor: #222831;\nbackground-color:#00ADB5;\nborder:transparent;\n}\n"
    "QPushButton:hover {\nbackground-color: rgb(0, 205, 212);\n}\n"
    "QPushButton:pressed {\nbackground-color: rgb(247, 247, 247);\n}\n";
// Accent text and border on the background colour, with 10 px left padding before the text.
inline constexpr char accentLineEditStyle[] =
    "QLineEdit{\n\tcolor: #00ADB5;\n\tbackground-color:#222831;\n\tborder:1px solid #00ADB5;\n"
    "\tpadding: 0px 0px 0px 10px;\n}\n";
inline constexpr char sliderStyle[] =
    "QSlider::handle:horizontal {\nbackground-color: #00ADB5;\n}\n";

// Rules shared by the combo box sheets after their first QComboBox block; string literal
// concatenation joins them at compile time.
#define VISTREL_COMBO_RULES_AFTER_FIRST                                              \
    "QComboBox QAbstractItemView {\nborder: 1px solid rgb(109,109,109);\nborder: 2px;\n}\n" \
    "QComboBox::drop-down:disabled {\nwidth: 20px;\nborder: transparent;\n"           \
    "background-color: rgb(109, 109, 109);\n}\n"                                      \
    "QComboBox::drop-down {\nwidth: 0px;\nborder: transparent;\nbackground-color: #0065a3;\n}\n" \
    "QComboBox::down-arrow {\npadding: 10px;\ncolor: rgb(255, 255, 255);\n}\n"        \
    "QComboBox QAbstractItemView:item {\nborder: transparent;\ncolor: rgb(255, 255, 255);\n" \
    "background-color: rgb(57, 57, 57);\npadding: 2px 2px 2px 18px;\nheight: 22px;\n}\n" \
    "QListView::item {\nbackground: white;\nborder: transparent;\n}\n"                \
    "QListView::item:hover {\nbackground: #BDD7FD;\n}\n"                              \
    "QComboBox QScrollBar::vertical {\nwidth: 5px;\nbackground-color: rgb(57, 57, 57);\nborder: none;\n}\n" \
    "QComboBox QScrollBar::handle::vertical {\nborder-radius: 5px;\nwidth: 5px;\n"    \
    "background: rgb(0, 170, 255);\n}\n"                                              \
    "QComboBox QScrollBar::handle::vertical::hover {\nbackground: rgb(50,50,50);\n}\n" \
    "QComboBox QScrollBar::add-line::vertical {\nborder: none;\n}\n"                  \
    "QComboBox QScrollBar::sub-line::vertical {\nborder: none;\n}\n"

// No vertical padding: the boxes are only 21 px tall and the text needs it all.
inline constexpr char comboBoxStyle[] =
    "QComboBox {\nborder: transparent;\ncolor: rgb(255, 255, 255);\nbackground-color: #393e46;\n"
    "padding: 0px 5px 0px 20px;\n}\n" VISTREL_COMBO_RULES_AFTER_FIRST;
// Points at the same string, so both names give identical sheets; being a pointer, its sizeof is
// that of a pointer, not of the text.
inline constexpr const char *comboBoxCompactStyle = comboBoxStyle;

#undef VISTREL_COMBO_RULES_AFTER_FIRST

} // namespace Theme
