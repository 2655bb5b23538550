#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QVariant>

// Answers the modal message boxes that open while it lives, in order, and keeps what each said. A box with no answer
// left is closed with its escape button and counted as unexpected.
class MessageBoxAnswerer : public QObject {
public:
    struct Box {
        QString text;
        QString informative;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };

    MessageBoxAnswerer() {
        connect(&m_poll, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
        m_poll.start(5);
    }

    void answer(QMessageBox::StandardButton button) { m_answers.append(button); }
    void answer(std::initializer_list<QMessageBox::StandardButton> buttons) {
        for (auto button : buttons)
            m_answers.append(button);
    }

    QList<Box> boxes;
    int unexpected = 0;
    int pending() const { return m_answers.size(); }
    QStringList texts() const {
        QStringList all;
        for (const Box& box : boxes)
            all << box.text + QStringLiteral(" / ") + box.informative;
        return all;
    }

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Boxes live on the stack: a later one may have the address of an earlier one, so mark each.
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        QAbstractButton* defaultButton = box->defaultButton();
        boxes.append({box->text(), box->informativeText(), box->icon(), box->standardButtons(),
                      defaultButton ? box->standardButton(defaultButton) : QMessageBox::NoButton});
        if (box->parentWidget())
            ++unexpected; // the editors' boxes have no parent
        QAbstractButton* button = nullptr;
        if (!m_answers.isEmpty())
            button = box->button(m_answers.takeFirst());
        if (!button) {
            ++unexpected;
            button = box->escapeButton() ? box->escapeButton() : box->buttons().value(0);
        }
        // Clicked from the event loop that runs the box, after this timer call has returned.
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    }

    QTimer m_poll;
    QList<QMessageBox::StandardButton> m_answers;
};
