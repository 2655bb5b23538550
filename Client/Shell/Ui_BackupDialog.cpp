/*
 * Builds the backup dialog's widgets by hand: group boxes, labels, date-time editors, a one-line
 * path box, buttons and a progress bar, each at a fixed geometry. Small holder widgets carry the
 * vertical, horizontal and grid layouts. retranslateUi writes into the widgets that setupUi stores
 * in the members, so it can only run after setupUi, which calls it itself at the end. The channel
 * grid is left empty for the code showing the dialog to fill.
 */
#include "Client/Shell/Ui_BackupDialog.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// A child widget that only carries a layout, with the layout flush to its edges.
template <class Layout>
QWidget* LayoutHolder(QWidget* parent, const char* name, const QRect& geometry, Layout*& layout,
                      const char* layoutName) {
    // The layout is built with the holder as its parent, which installs it on the holder; the
    // reference parameter hands the new layout back to the caller's member.
    auto* holder = new QWidget(parent);
    holder->setObjectName(name);
    holder->setGeometry(geometry);
    layout = new Layout(holder);
    layout->setObjectName(layoutName);
    layout->setContentsMargins(0, 0, 0, 0);
    return holder;
}

} // namespace

void Ui_BackupDialog::setupUi(QDialog* dialog) {
    // A name the caller already set is kept; only an unnamed dialog becomes "BackupDialog".
    if (dialog->objectName().isEmpty())
        dialog->setObjectName("BackupDialog");
    // No layout places the top-level widgets, so resizing the dialog leaves them where they are.
    dialog->resize(331, 355);
    // The geometry is laid out for this face and size.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    dialog->setFont(font);

    groupBox = new QGroupBox(dialog);
    groupBox->setObjectName("groupBox");
    groupBox->setGeometry(QRect(20, 0, 289, 101));
    // The label column at x 10 and the editor column at x 80 put each label beside its editor,
    // start above end.
    layoutWidget1 = LayoutHolder(groupBox, "layoutWidget1", QRect(10, 30, 75, 61), verticalLayout, "verticalLayout");
    label = new QLabel(layoutWidget1);
    label->setObjectName("label");
    verticalLayout->addWidget(label);
    label_2 = new QLabel(layoutWidget1);
    label_2->setObjectName("label_2");
    verticalLayout->addWidget(label_2);
    layoutWidget = LayoutHolder(groupBox, "layoutWidget", QRect(80, 30, 165, 62), verticalLayout_2, "verticalLayout_2");
    dateTimeEditStart = new QDateTimeEdit(layoutWidget);
    dateTimeEditStart->setObjectName("dateTimeEditStart");
    verticalLayout_2->addWidget(dateTimeEditStart);
    dateTimeEditEnd = new QDateTimeEdit(layoutWidget);
    dateTimeEditEnd->setObjectName("dateTimeEditEnd");
    verticalLayout_2->addWidget(dateTimeEditEnd);

    groupBox_2 = new QGroupBox(dialog);
    groupBox_2->setObjectName("groupBox_2");
    groupBox_2->setGeometry(QRect(20, 100, 289, 61));
    textEditFilePath = new QTextEdit(groupBox_2);
    textEditFilePath->setObjectName("textEditFilePath");
    textEditFilePath->setGeometry(QRect(10, 30, 181, 21));
    // One line in a box of 21 pixels: no scroll bars, no wrapping, little margin.
    textEditFilePath->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEditFilePath->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEditFilePath->setLineWrapMode(QTextEdit::NoWrap);
    textEditFilePath->document()->setDocumentMargin(1);
    pushButtonFilePath = new QPushButton(groupBox_2);
    pushButtonFilePath->setObjectName("pushButtonFilePath");
    pushButtonFilePath->setGeometry(QRect(200, 26, 81, 30));

    groupBoxSelectChannel = new QGroupBox(dialog);
    groupBoxSelectChannel->setObjectName("groupBoxSelectChannel");
    groupBoxSelectChannel->setGeometry(QRect(20, 160, 289, 111));
    // The grid gets no widgets here; layoutChannelList is filled by whoever shows the dialog.
    gridLayoutWidget = LayoutHolder(groupBoxSelectChannel, "gridLayoutWidget", QRect(10, 30, 271, 71),
                                    layoutChannelList, "layoutChannelList");

    progressBar = new QProgressBar(dialog);
    progressBar->setObjectName("progressBar");
    progressBar->setGeometry(QRect(20, 280, 291, 23));

    layoutWidget2 =
        LayoutHolder(dialog, "layoutWidget2", QRect(80, 310, 155, 32), horizontalLayout, "horizontalLayout");
    // Cancel is added before Start, so it sits on the left.
    pushButtonCancel = new QPushButton(layoutWidget2);
    pushButtonCancel->setObjectName("pushButtonCancel");
    horizontalLayout->addWidget(pushButtonCancel);
    pushButtonStart = new QPushButton(layoutWidget2);
    pushButtonStart->setObjectName("pushButtonStart");
    horizontalLayout->addWidget(pushButtonStart);

    // The texts come last, once every widget they go into exists.
    retranslateUi(dialog);
}

void Ui_BackupDialog::retranslateUi(QDialog* dialog) {
    auto text = [](const char* source) { return QCoreApplication::translate("BackupDialog", source); };
    dialog->setWindowTitle(text("Backup"));
    groupBox->setTitle(text("StartTime/EndTime"));
    label->setText(text("StartTime : "));
    label_2->setText(text(" EndTime : "));
    groupBox_2->setTitle(text("File Path"));
    pushButtonFilePath->setText(text("Path"));
    groupBoxSelectChannel->setTitle(text("Select Channel"));
    pushButtonCancel->setText(text("Cancel"));
    pushButtonStart->setText(text("Start"));
}
