// Every text the operator can see fits the widget that shows it, and every
// control of the link panels lies where it can be seen and clicked.
#include "imagedialog.h"
#include "ipdialog.h"
#include "mainwindow.h"
#include "messageboxdialog.h"
#include "serialconnect.h"
#include "httpconnect.h"
#include "testsupport.h"
#include "wificonfigdialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QPointer>
#include <QPushButton>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QtTest>

namespace {

// One text a widget draws, paired with the rectangle it may use, in the coordinates of the widget
// that draws it; the text may hold several lines split by '\n'.
struct Shown
{
    QString text;
    QRect room; // where the widget's style lets the text go
};

// Markup is not drawn, so measuring it would count tags as width; text that looks like HTML is
// laid out through QTextDocument and its plain text is measured instead, while other text passes
// through unchanged.
QString plain(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// Picks the room by widget type, asking the widget's own style for its content area so bevels,
// frames and padding are left out; types not handled here give an empty list and so add no rows.
QList<Shown> shownTexts(QWidget *w)
{
    QList<Shown> out;
    if (auto *label = qobject_cast<QLabel *>(w)) {
        // A label that shows a pixmap or a movie draws no text, so it gives nothing to measure.
        if (!label->pixmap(Qt::ReturnByValue).isNull() || label->movie())
            return out;
        out.append({plain(label->text()), label->contentsRect()});
    } else if (auto *button = qobject_cast<QPushButton *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        out.append({button->text(), button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button)});
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        // Forcing non-editable asks for the plain field geometry, so the room does not depend on
        // whether the combo is editable.
        opt.editable = false;
        opt.currentText = combo->currentText();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        // Every item is listed, not just the current one, because the operator can choose any of
        // them into the field.
        for (int i = 0; i < combo->count(); ++i) {
            QRect room = field;
            // An icon takes its width plus 4 px from the left: with a 100 px field and 16 px icons
            // the text gets 80 px.
            if (!combo->itemIcon(i).isNull())
                room.setLeft(room.left() + combo->iconSize().width() + 4);
            out.append({combo->itemText(i), room});
        }
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        // The frame width is passed only for a framed edit, so an unframed edit gets the whole
        // contents rect.
        opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        const QMargins margins = edit->textMargins();
        // Text margins set on the edit shrink the room further, on top of the style's contents
        // rect.
        out.append({edit->text(), edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit).marginsRemoved(margins)});
    } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
        // Each tab's text is checked against its whole tab rectangle, in tab bar coordinates.
        for (int i = 0; i < bar->count(); ++i)
            out.append({bar->tabText(i), bar->tabRect(i)});
    }
    return out;
}

QString describe(QWidget *w)
{
    // Unnamed widgets fall back to their class name, so a data row always has a readable label.
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Widgets the operator can see in this window as it stands.
QList<QWidget *> visibleWidgets(QWidget *top)
{
    QList<QWidget *> out;
    // findChildren searches the whole subtree; isVisibleTo follows only the hidden flags up to
    // top, so widgets on an unselected tab page drop out, but a widget covered by another still
    // counts.
    for (QWidget *w : top->findChildren<QWidget *>())
        if (w->isVisibleTo(top))
            out.append(w);
    return out;
}

} // namespace

// One MainWindow and a set of dialogs are built once and shared by all rows; rows hold QPointers,
// so a widget deleted before its row runs fails the row instead of crashing.
class tst_Layout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void textFitsItsWidget_data();
    void textFitsItsWidget();
    void panelControlsLieInsideTheirPage_data();
    void panelControlsLieInsideTheirPage();
    void viewerFitsTheScreenAndFollowsResizing();
    void galleryScrollsWhenThumbnailsOverflow();

private:
    void addScene(const QString &scene, QWidget *top);

    // As a member it lives as long as the test object and so outlasts the window built in
    // initTestCase.
    AppDirFixture appDir;
    MainWindow *window = nullptr;
    // Built in textFitsItsWidget_data and deleted in cleanupTestCase.
    QList<QWidget *> dialogs;
};

// QTest data columns need a registered type, so QPointer<QWidget> is declared for use as a column.
Q_DECLARE_METATYPE(QPointer<QWidget>)

void tst_Layout::initTestCase()
{
    window = new MainWindow;
    // A width under 1230 means the photo panel is closed; toggling it through its slot lays out
    // the panel's widgets, so they are checked too.
    if (window->width() < 1230)
        QMetaObject::invokeMethod(window, "on_bn_openOther_pressed"); // photo panel open
    window->show();
    // Geometry is final only once the window is exposed, and the data functions read it.
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void tst_Layout::cleanupTestCase()
{
    // The dialogs were created without a parent, so they are deleted here, not with the window.
    qDeleteAll(dialogs);
    delete window;
}

void tst_Layout::addScene(const QString &scene, QWidget *top)
{
    // Pending show and layout events are handled first so the rectangles read are the laid-out
    // ones.
    QCoreApplication::processEvents();
    for (QWidget *w : visibleWidgets(top))
        for (const Shown &s : shownTexts(w))
            if (!s.text.trimmed().isEmpty())
                QTest::addRow("%s: %s \"%s\"", qPrintable(scene), qPrintable(describe(w)), qPrintable(s.text.simplified()))
                    << QPointer<QWidget>(w) << s.text << s.room;
}

void tst_Layout::textFitsItsWidget_data()
{
    QTest::addColumn<QPointer<QWidget>>("widget");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("room");

    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tw_connect"));
    tabs->setCurrentIndex(0);
    // The SERIAL scene takes the whole window, with page 0 selected.
    addScene(QStringLiteral("SERIAL page"), window);
    tabs->setCurrentIndex(1);
    // Only the subtree under wifiLink() is taken for the HTTP scene, so the rest of the window,
    // already covered by the first scene, gives no second set of rows.
    addScene(QStringLiteral("HTTP page"), window->wifiLink());

    // The 38 spaces lead the second line and count toward its measured width.
    const QString wait = QStringLiteral("Set to Serial Mode\n") + QString(38, QLatin1Char(' ')) + QStringLiteral("Plase Wait");
    auto *waiting = new MessageBoxDialog;
    waiting->showLoading(QStringLiteral("Wait"), wait, false);
    auto *error = new MessageBoxDialog;
    error->showError(QStringLiteral("Error"), QStringLiteral("Connect FAIL\nNO AP FOUND"), false);
    auto *warning = new MessageBoxDialog;
    warning->showWarning(QStringLiteral("Serial Error"), QStringLiteral("Serial Error \n Error Code 000"), false);
    auto *credentials = new wifiConfigDialog;
    credentials->show();
    auto *address = new IPDialog;
    // Fifteen characters, the longest a dotted IPv4 address gets.
    address->findChild<QLineEdit *>(QStringLiteral("le_ip"))->setText(QStringLiteral("192.168.100.200"));
    address->show();
    dialogs = {waiting, error, warning, credentials, address};
    for (QWidget *d : qAsConst(dialogs))
        addScene(QString::fromLatin1(d->metaObject()->className()), d);
}

void tst_Layout::textFitsItsWidget()
{
    QFETCH(QPointer<QWidget>, widget);
    QFETCH(QString, text);
    QFETCH(QRect, room);
    // Fails the row if the widget was deleted since its row was collected.
    QVERIFY(widget);
    // Measured with the font the widget itself draws with.
    const QFontMetrics metrics(widget->font());
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A line edit scrolls its text sideways (a folder path has any length).
    const bool scrolls = qobject_cast<QLineEdit *>(widget) != nullptr;
    for (const QString &line : lines)
        if (!scrolls)
            QVERIFY2(metrics.horizontalAdvance(line) <= room.width(),
                 qPrintable(QStringLiteral("\"%1\" is %2 px wide in %3 (%4), room %5")
                                .arg(line).arg(metrics.horizontalAdvance(line))
                                .arg(QFontInfo(widget->font()).family()).arg(widget->font().pointSize()).arg(room.width())));
    // Height needs one line height plus a line spacing for each further line: with height 15 and
    // spacing 17, three lines need 15 + 2 * 17 = 49 px; line edits skip the width check but not
    // this one.
    const int height = metrics.height() + (lines.size() - 1) * metrics.lineSpacing();
    QVERIFY2(height <= room.height(),
             qPrintable(QStringLiteral("%1 line(s) need %2 px, room %3").arg(lines.size()).arg(height).arg(room.height())));
}

void tst_Layout::panelControlsLieInsideTheirPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QPointer<QWidget>>("control");
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tw_connect"));
    for (int page = 0; page < tabs->count(); ++page)
        for (QWidget *child : tabs->widget(page)->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!child->isHidden() && !child->isWindow())
                QTest::addRow("%s %s", qPrintable(tabs->tabText(page)), qPrintable(describe(child)))
                    << page << QPointer<QWidget>(child);
}

void tst_Layout::panelControlsLieInsideTheirPage()
{
    QFETCH(int, page);
    QFETCH(QPointer<QWidget>, control);
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tw_connect"));
    // The page is selected first, so it is shown and laid out before its control is measured.
    tabs->setCurrentIndex(page);
    QCoreApplication::processEvents();
    QWidget *pageWidget = tabs->widget(page);
    // The page itself must be wholly inside the tab widget, below the tab bar.
    const QRect pageInTabs(pageWidget->mapTo(tabs, QPoint(0, 0)), pageWidget->size());
    QVERIFY2(tabs->rect().contains(pageInTabs), qPrintable(QStringLiteral("page %1,%2 %3x%4")
        .arg(pageInTabs.x()).arg(pageInTabs.y()).arg(pageInTabs.width()).arg(pageInTabs.height())));
    // The tab bar's geometry is in tab widget coordinates, the same as pageInTabs.
    QVERIFY(!tabs->tabBar()->geometry().intersects(pageInTabs));
    // A direct child's geometry is in page coordinates, the same as the page's rect().
    const QRect where = control->geometry();
    QVERIFY2(pageWidget->rect().contains(where), qPrintable(QStringLiteral("%1,%2 %3x%4 outside the page's %5x%6")
        .arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height())
        .arg(pageWidget->width()).arg(pageWidget->height())));
    // The bounding box of the unobscured region shrinks below rect() when a strip along an edge is
    // clipped by an ancestor or covered by another widget.
    QVERIFY(control->visibleRegion().boundingRect() == control->rect());
}

void tst_Layout::viewerFitsTheScreenAndFollowsResizing()
{
    QPixmap photo(1600, 1200);
    photo.fill(Qt::darkCyan);
    QSize opened, shown, shownAfterResize;
    // The closer receives the dialog as a widget and ignores any that is not an ImageDialog; sizes
    // are captured there and checked after showPixmap returns.
    ModalCloser closer([&](QWidget *d) {
        auto *viewer = qobject_cast<ImageDialog *>(d);
        if (!viewer)
            return;
        auto *label = viewer->findChild<QLabel *>(QStringLiteral("lab_image"));
        opened = viewer->size();
        shown = label->pixmap(Qt::ReturnByValue).size();
        viewer->resize(400, 400);
        QCoreApplication::processEvents();
        shownAfterResize = label->pixmap(Qt::ReturnByValue).size();
    });
    ImageDialog viewer;
    viewer.setAvailableArea(QRect(0, 0, 1366, 768)); // a laptop screen, less nothing
    viewer.showPixmap(photo);
    // Together with the 4:3 check, this bound allows at most 1024x768 for a 1366x768 area.
    QVERIFY2(opened.width() <= 1366 && opened.height() <= 768, qPrintable(QStringLiteral("%1x%2").arg(opened.width()).arg(opened.height())));
    // The cross product is zero for an exact 4:3 size: 1024x768 gives 3072 - 3072 = 0, and
    // 1023x768 gives -3, still within the bound.
    QVERIFY(qAbs(opened.width() * 3 - opened.height() * 4) <= 4); // 4:3, to a pixel
    QCOMPARE(shown, opened);
    // After resizing to 400x400, the width limits the picture: 400 wide at 4:3 is 300 high.
    QCOMPARE(shownAfterResize, QSize(400, 300));
    QCOMPARE(viewer.shownPixmap().size(), QSize(1600, 1200)); // the photo itself is kept whole
}

void tst_Layout::galleryScrollsWhenThumbnailsOverflow()
{
    auto *gallery = window->findChild<QListWidget *>(QStringLiteral("listWidget"));
    QVERIFY(gallery);
    QPixmap thumb(50, 50);
    thumb.fill(Qt::gray);
    // Sixty 50x50 thumbnails labelled 12:00:00 to 12:00:59 overflow the list's height.
    for (int i = 0; i < 60; ++i)
        gallery->addItem(new QListWidgetItem(QIcon(thumb), QStringLiteral("12:00:%1").arg(i, 2, 10, QLatin1Char('0'))));
    QCoreApplication::processEvents();
    QScrollBar *bar = gallery->verticalScrollBar();
    // Scroll bar visibility changes only after the list relays out in the event loop, so the check
    // retries.
    QTRY_VERIFY(bar->isVisible());
    QVERIFY(bar->maximum() > 0);
    QVERIFY(gallery->rect().contains(bar->geometry()));
    QVERIFY(!gallery->horizontalScrollBar()->isVisible());
}

QTEST_MAIN(tst_Layout)
#include "tst_layout.moc"
