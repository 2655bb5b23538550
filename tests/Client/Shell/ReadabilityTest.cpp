// The panels' texts at the program's fonts (72 dpi and a 13-point system font, on the X server as the program
// runs): every label, box and button shows its whole text, or a shortened one with the whole text as its tool tip,
// and nothing covers it; a camera title shows its '&' as a character; a table's column titles fit their columns and
// a cell whose text does not fit shows it whole as its tool tip.

#include "Client/Backend/BackendAdapter.h"
#include "Client/Panels/DvrLogViewWidget.h"
#include "Client/Panels/PtzControlWidget.h"
#include "Client/Panels/SearchBottomWidget.h"
#include "Client/Shell/BackupDialog.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Widgets that paint over what lies below them.
bool Paints(const QWidget* widget) {
    return widget->autoFillBackground() || qobject_cast<const QAbstractScrollArea*>(widget) ||
           qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLabel*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QProgressBar*>(widget);
}

QString TextOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return QString();
}

// The room a widget's text needs: a label's and a box's own size hint; a push button's text with the style's margin
// (its size hint holds a minimum width of its own).
QSize Needed(const QWidget* widget, const QString& text) {
    if (qobject_cast<const QPushButton*>(widget)) {
        const QSize textSize = widget->fontMetrics().size(Qt::TextShowMnemonic, text);
        return {textSize.width() + widget->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget),
                textSize.height()};
    }
    return widget->sizeHint();
}

// A '&' not doubled marks a shortcut and is not shown.
bool HasShortcutMark(const QString& text) {
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
            ++i;
        else
            return true;
    }
    return false;
}

// Whether a widget later in its parent's stacking order, or in an ancestor's, covers part of the widget.
const QWidget* CoveredBy(const QWidget* widget, const QWidget* top) {
    const QRect area(widget->mapTo(top, QPoint(0, 0)), widget->size());
    for (const QWidget* level = widget; level != top && level->parentWidget(); level = level->parentWidget()) {
        const QObjectList& siblings = level->parentWidget()->children();
        for (int i = siblings.indexOf(const_cast<QWidget*>(level)) + 1; i < siblings.size(); ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
            if (!sibling || !sibling->isVisibleTo(top) || sibling->isWindow() || !Paints(sibling))
                continue;
            if (QRect(sibling->mapTo(top, QPoint(0, 0)), sibling->size()).intersects(area))
                return sibling;
        }
    }
    return nullptr;
}

// Whether the ancestors' edges cut the widget.
bool Clipped(const QWidget* widget, const QWidget* top) {
    const QRect area(widget->mapTo(top, QPoint(0, 0)), widget->size());
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (!QRect(ancestor->mapTo(top, QPoint(0, 0)), ancestor->size()).contains(area))
            return true;
        if (ancestor == top)
            break;
    }
    return false;
}

std::string Name(const QWidget* widget, const QString& text) {
    return std::string(widget->metaObject()->className()) + " \"" + text.toStdString() + "\"";
}

// One line for every text that cannot be read whole; none when all can.
std::vector<std::string> Unreadable(const QWidget* top) {
    std::vector<std::string> faults;
    for (const QWidget* widget : top->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(top))
            continue;
        const QString text = TextOf(widget);
        if (!text.isEmpty()) {
            const QSize needed = Needed(widget, text);
            if (widget->width() < needed.width() || widget->height() < needed.height())
                faults.push_back(Name(widget, text) + " is cut: " + std::to_string(widget->width()) + " x " +
                                 std::to_string(widget->height()) + " of " + std::to_string(needed.width()) + " x " +
                                 std::to_string(needed.height()));
            if (Clipped(widget, top))
                faults.push_back(Name(widget, text) + " is cut by the edge of what holds it");
            if (const QWidget* cover = CoveredBy(widget, top))
                faults.push_back(Name(widget, text) + " is covered by " + Name(cover, TextOf(cover)));
            if (HasShortcutMark(text))
                faults.push_back(Name(widget, text) + " shows a shortcut mark instead of an '&'");
        }
        const auto* table = qobject_cast<const QTableWidget*>(widget);
        if (!table)
            continue;
        const QHeaderView* header = table->horizontalHeader();
        for (int column = 0; column < table->columnCount(); ++column) {
            const QString title =
                table->horizontalHeaderItem(column) ? table->horizontalHeaderItem(column)->text() : QString();
            if (header->sectionSize(column) < header->sectionSizeHint(column))
                faults.push_back("column title \"" + title.toStdString() +
                                 "\" is cut: " + std::to_string(header->sectionSize(column)) + " of " +
                                 std::to_string(header->sectionSizeHint(column)));
            for (int row = 0; row < table->rowCount(); ++row) {
                const QTableWidgetItem* item = table->item(row, column);
                if (!item)
                    continue;
                // A cell keeps a few pixels of margin either side of its text.
                const int needed = table->fontMetrics().horizontalAdvance(item->text()) + 8;
                if (needed > table->columnWidth(column) &&
                    item->toolTip() != Qt::convertFromPlainText(item->text(), Qt::WhiteSpaceNoWrap))
                    faults.push_back("cell \"" + item->text().toStdString() + "\" is cut and has no tool tip");
            }
        }
    }
    return faults;
}

BackendAdapter::DeviceInfo Inputs(const QStringList& titles) {
    BackendAdapter::DeviceInfo info;
    for (const QString& title : titles) {
        Vesk::ResourceVideoIn input;
        input.Name = title.toStdString();
        info.videoIns.push_back(input);
    }
    return info;
}

// The demo recorder's camera titles, with one that has an '&', and those of a recorder of 16 cameras.
const QStringList kDemoTitles = {"FRONT DOOR", "PARKING", "LOBBY", "BACK YARD", "Lot & Gate"};

QStringList SixteenTitles() {
    QStringList titles = {"FRONT DOOR", "PARKING", "LOBBY", "BACK YARD"};
    for (int camera = 5; camera <= 16; ++camera)
        titles << QString("CAM %1").arg(camera);
    return titles;
}

struct PanelCase {
    const char* name;
    QSize size; // as the window gives it; empty for a dialog of its own size
    std::function<std::unique_ptr<QWidget>()> make;
};

void PrintTo(const PanelCase& c, std::ostream* out) {
    *out << c.name;
}

std::unique_ptr<QWidget> BackupWith(const QStringList& titles) {
    auto dialog = std::make_unique<BackupDialog>();
    dialog->SetDeviceInfo(Inputs(titles));
    return dialog;
}

const PanelCase kPanels[] = {
    {"DvrLog",
     {966, 220},
     [] {
         auto panel = std::make_unique<DvrLogViewWidget>(nullptr);
         panel->OnUpdateDvrLog(new std::list<QStringList>{
             {"2014.3.7 9:5:0", "Simulated recorder", "1", "MOTION DETECTION 1 : ON"},
             {"2014.3.7 9:5:5", "Warehouse north gate recorder", " ", "SYSTEM SETUP CHANGED : SENSOR EVENT : admin"}});
         return std::unique_ptr<QWidget>(std::move(panel));
     }},
    {"Ptz", {276, 370}, [] { return std::unique_ptr<QWidget>(std::make_unique<PtzControlWidget>(nullptr)); }},
    {"SearchByEvent",
     {966, 220},
     [] {
         auto area = std::make_unique<SearchBottomWidget>(nullptr);
         area->findChild<QTabWidget*>()->setCurrentIndex(1);
         return std::unique_ptr<QWidget>(std::move(area));
     }},
    {"BackupDemoTitles", {}, [] { return BackupWith(kDemoTitles); }},
    {"BackupSixteenCameras", {}, [] { return BackupWith(SixteenTitles()); }},
};

class Readability : public ::testing::TestWithParam<PanelCase> {};

TEST_P(Readability, EveryTextCanBeReadWhole) {
    const PanelCase& c = GetParam();
    std::unique_ptr<QWidget> panel = c.make();
    if (!c.size.isEmpty())
        panel->resize(c.size);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // Layouts settle with the events of the first show.
    QTest::qWait(50);
    for (const std::string& fault : Unreadable(panel.get()))
        ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(Panels, Readability, ::testing::ValuesIn(kPanels),
                         [](const ::testing::TestParamInfo<PanelCase>& info) { return info.param.name; });

// A title cut short keeps the whole of it, '&' and all, as its tool tip.
TEST(BackupTitles, ACutTitleShowsWholeAsItsToolTip) {
    BackupDialog dialog;
    dialog.SetDeviceInfo(Inputs({"FRONT DOOR & GATE", "LOBBY"}));
    const auto boxes = dialog.findChildren<QCheckBox*>();
    ASSERT_EQ(2, boxes.size());
    EXPECT_TRUE(boxes[0]->text().endsWith(QChar(0x2026))) << boxes[0]->text().toStdString();
    EXPECT_EQ(Qt::convertFromPlainText("FRONT DOOR & GATE", Qt::WhiteSpaceNoWrap), boxes[0]->toolTip());
    EXPECT_EQ("LOBBY", boxes[1]->text());
    EXPECT_TRUE(boxes[1]->toolTip().isEmpty());
}

} // namespace
