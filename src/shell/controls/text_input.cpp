#include "shell/controls/text_input.h"

#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTextBlock>
#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTextOption>

namespace gridvane {

namespace {
// The edit box sits 45 twips (3 pixels) inside the border; the control is at least
// 400 x 270 twips.
constexpr int kInset = 3;
constexpr int kMinWidth = 27, kMinHeight = 18;
} // namespace

TextInput::TextInput(QWidget *parent) : QFrame(parent), m_edit(new QPlainTextEdit(this)) {
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves to the next field; a TAB that arrives by paste stays in the text.
    m_edit->setTabChangesFocus(true);
    m_edit->document()->setDocumentMargin(1);
    m_edit->installEventFilter(this);
    m_edit->viewport()->installEventFilter(this);
    m_edit->setMouseTracking(true);
    m_fore = palette().color(QPalette::WindowText);
    setFocusProxy(m_edit);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &TextInput::textEdited);
    applyColours();
}

void TextInput::textEdited() {
    // A value is one line: a line break that arrives by paste (or from the program) is dropped,
    // where it stands, so the value stays in sight and never reaches the settings file.
    const QString text = m_edit->toPlainText();
    if (m_edit->document()->blockCount() > 1 || text.contains(QLatin1Char('\r'))) {
        QTextCursor cursor = m_edit->textCursor();
        const int position =
            cursor.position() -
            static_cast<int>(
                text.left(cursor.position()).count(QRegularExpression(QStringLiteral("[\r\n]"))));
        QString joined = text;
        joined.remove(QRegularExpression(QStringLiteral("[\r\n]")));
        const QSignalBlocker block(m_edit);
        m_edit->setPlainText(joined);
        cursor = m_edit->textCursor();
        cursor.setPosition(std::min(position, static_cast<int>(joined.size())));
        m_edit->setTextCursor(cursor);
    }
    emit changed();
}

QString TextInput::text() const {
    return m_edit->toPlainText();
}

void TextInput::setText(const QString &text) {
    if (text == m_edit->toPlainText())
        return;
    m_edit->setPlainText(text);
    setAlignment(m_alignment);
}

void TextInput::setAlignment(int alignment) {
    m_alignment = alignment;
    QTextOption opt = m_edit->document()->defaultTextOption();
    opt.setAlignment(alignment == 2   ? Qt::AlignHCenter
                     : alignment == 1 ? Qt::AlignRight
                                      : Qt::AlignLeft);
    opt.setWrapMode(QTextOption::NoWrap);
    const QSignalBlocker block(m_edit);
    m_edit->document()->setDefaultTextOption(opt);
}

void TextInput::setLocked(bool locked) {
    m_locked = locked;
    m_edit->setReadOnly(locked);
}

void TextInput::setBackColor(const QColor &c) {
    m_back = c;
    applyColours();
}

void TextInput::setForeColor(const QColor &c) {
    m_fore = c;
    applyColours();
}

void TextInput::setInputFont(const QFont &f) {
    m_edit->setFont(f);
    updateGeometry();
}

void TextInput::setInputToolTip(const QString &tip) {
    m_tip = tip;
    setToolTip(tip);
}

void TextInput::applyColours() {
    QPalette p = m_edit->palette();
    p.setColor(QPalette::Base, m_back);
    p.setColor(QPalette::Text, m_fore);
    // A field left by Tab keeps its selection but no longer shows it, as the system's edit
    // boxes do: only the field with the focus looks selected.
    p.setColor(QPalette::Inactive, QPalette::Highlight, m_back);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, m_fore);
    m_edit->setPalette(p);
    update();
}

QSize TextInput::sizeHint() const {
    int h = QFontMetrics(m_edit->font()).height() + 2 * kInset + 4;
    return QSize(120, qMax(h, kMinHeight));
}

QSize TextInput::minimumSizeHint() const {
    return QSize(kMinWidth, kMinHeight);
}

void TextInput::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), m_back);
    p.setPen(isEnabled() ? QColor(127, 157, 185) : QColor(192, 192, 192));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TextInput::resizeEvent(QResizeEvent *) {
    m_edit->setGeometry(rect().adjusted(kInset, kInset, -kInset, -kInset));
}

void TextInput::changeEvent(QEvent *e) {
    if (e->type() == QEvent::EnabledChange)
        update();
    QFrame::changeEvent(e);
}

bool TextInput::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == m_edit) {
            // Reached by the keyboard, a filled field is selected whole, so that typing
            // replaces its value rather than running into it (as the system's edit boxes do).
            const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
            if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason ||
                why == Qt::ShortcutFocusReason)
                m_edit->selectAll();
            emit focusGained();
        }
        break;
    case QEvent::FocusOut:
        if (watched == m_edit)
            emit focusLost();
        break;
    case QEvent::MouseMove:
        // The edit box takes over the control's tooltip when the mouse passes over it.
        if (m_edit->toolTip() != m_tip)
            m_edit->setToolTip(m_tip);
        break;
    case QEvent::KeyPress:
        if (watched == m_edit) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (!k->text().isEmpty()) {
                int code = k->text().at(0).unicode();
                emit keyPressed(code);
                if (code == 0)
                    return true;
            }
            // The page has seen the key; Enter itself never breaks the one-line value, it
            // asks for the page's command.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                if (!k->isAutoRepeat())
                    emit enterPressed();
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace gridvane
