#pragma once

class QDateTimeEdit;
class QDialog;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QVBoxLayout;
class QWidget;

// The backup dialog's form: its widgets, each placed by absolute geometry on a dialog of 331 x 355. GUI thread.
class Ui_BackupDialog {
public:
    QGroupBox* groupBox;
    QWidget* layoutWidget1;
    QVBoxLayout* verticalLayout;
    QLabel* label;
    QLabel* label_2;
    QWidget* layoutWidget;
    QVBoxLayout* verticalLayout_2;
    QDateTimeEdit* dateTimeEditStart;
    QDateTimeEdit* dateTimeEditEnd;
    QGroupBox* groupBox_2;
    QTextEdit* textEditFilePath;
    QPushButton* pushButtonFilePath;
    QGroupBox* groupBoxSelectChannel;
    QWidget* gridLayoutWidget;
    QGridLayout* layoutChannelList;
    QProgressBar* progressBar;
    QWidget* layoutWidget2;
    QHBoxLayout* horizontalLayout;
    QPushButton* pushButtonCancel;
    QPushButton* pushButtonStart;

    // Creates the widgets as children of the dialog and names them.
    void setupUi(QDialog* dialog);
    // The texts, in the translation context "BackupDialog".
    void retranslateUi(QDialog* dialog);
};
