/*
 * Creates the child widgets the pages are built from, each with an object name, a caption or
 * tooltip, and a fixed rectangle in its parent. It also sets a page's keyboard path. keyboardOrder
 * sorts a page's children into fields, focusable buttons and result views, orders each group with
 * readingOrder, and chains the groups in that order, putting an EnterPresses filter on each
 * button. tabChain and enterPresses are applied after it, so their links take over for the widgets
 * they name.
 */
#include "pages/page_kit.h"

#include "numbering/scale_table.h"
#include "shell/controls/check_box.h"
#include "shell/controls/combo.h"
#include "shell/controls/line_view.h"
#include "shell/controls/option_button.h"
#include "shell/controls/progress_bar.h"
#include "shell/controls/text_input.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>
#include <vector>

namespace gridvane::kit {

QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &r) {
    auto *l = new QLabel(text, parent);
    // A null name leaves the label without an object name; the parameters page passes null for its
    // plain captions.
    if (name)
        l->setObjectName(QString::fromUtf8(name));
    l->setGeometry(r);
    return l;
}

TextInput *input(QWidget *parent, const char *name, const QRect &r, int alignment,
                 const QString &tip) {
    auto *t = new TextInput(parent);
    t->setObjectName(QString::fromUtf8(name));
    t->setGeometry(r);
    t->setAlignment(alignment);
    // An empty tip sets no tooltip at all.
    if (!tip.isEmpty())
        t->setInputToolTip(tip);
    return t;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QRect &r) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(r);
    return b;
}

OptionButton *option(QWidget *parent, const char *name, const QString &caption, const QRect &r) {
    auto *o = new OptionButton(caption, parent);
    o->setObjectName(QString::fromUtf8(name));
    o->setGeometry(r);
    return o;
}

CheckBox *check(QWidget *parent, const char *name, const QString &caption, const QRect &r) {
    auto *c = new CheckBox(caption, parent);
    c->setObjectName(QString::fromUtf8(name));
    c->setGeometry(r);
    return c;
}

Combo *list(QWidget *parent, const char *name, const QRect &r, const QString &tip) {
    auto *c = new Combo(parent);
    c->setObjectName(QString::fromUtf8(name));
    c->setGeometry(r);
    // Each list is created locked and gets its tooltip through setInputToolTip.
    c->setLocked(true);
    c->setInputToolTip(tip);
    return c;
}

QGroupBox *group(QWidget *parent, const char *name, const QString &title, const QRect &r) {
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromUtf8(name));
    g->setGeometry(r);
    return g;
}

ProgressBar *progress(QWidget *parent, const char *name, const QRect &r, const QColor &fill) {
    auto *p = new ProgressBar(parent);
    p->setObjectName(QString::fromUtf8(name));
    p->setGeometry(r);
    p->setColor(fill);
    // Every bar gets an 8.25-point Tahoma font and starts hidden; runList shows it only for long
    // walks.
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    p->setFont(f);
    p->hide();
    return p;
}

QPlainTextEdit *resultView(QWidget *parent, const char *name, const char *headingName,
                           const QRect &r, const QString &tip) {
    // The heading sits 20 pixels above r and measures 120 by 18. For the parameters page's view at
    // (288, 22) it stands at (288, 2).
    label(parent, headingName, QStringLiteral("计算结果"), QRect(r.x(), r.y() - 20, 120, 18));
    auto *v = new QPlainTextEdit(parent);
    v->setObjectName(QString::fromUtf8(name));
    v->setGeometry(r);
    v->setToolTip(tip);
    // The vertical scroll bar stays visible even when the text fits.
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return v;
}

void focusColours(TextInput *input) {
    // The base colour is read once, when this is called, and restored on every focus loss; a later
    // palette change is not picked up.
    const QColor normal = input->palette().color(QPalette::Base);
    QObject::connect(input, &TextInput::focusGained, input,
                     [input] { input->setBackColor(QColor(192, 192, 255)); });
    QObject::connect(input, &TextInput::focusLost, input,
                     [input, normal] { input->setBackColor(normal); });
}

void fillScaleList(Combo *list) {
    // The list is cleared first so that a repeated fill does not add the entries twice.
    list->Clear();
    for (int p = 0; p < ScaleTable::kScales; ++p)
        list->AddItem(QString::fromUtf8(ScaleTable::listText(p)));
}

namespace {
// Enter and Return press the focused push button, as Space does.
class EnterPresses : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Only Return or Enter without modifiers on a button is taken: the button is clicked and
        // the key consumed. All other events and keys pass on to the button.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            auto *button = qobject_cast<QAbstractButton *>(watched);
            if (button && (key == Qt::Key_Return || key == Qt::Key_Enter) &&
                static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
                button->click();
                return true;
            }
        }
        return false;
    }
};

// The widgets in reading order: rows from the top (a widget whose middle lies above the row's
// first widget's lower edge shares its row), each row from the left.
void readingOrder(QWidget *page, std::vector<QWidget *> &widgets) {
    struct Placed {
        QWidget *widget;
        QRect rect;
    };
    std::vector<Placed> placed;
    for (QWidget *w : widgets)
        placed.push_back({w, QRect(w->mapTo(page, QPoint(0, 0)), w->size())});
    // Stable sorts keep findChildren's order for widgets at the same height or the same left edge.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.rect.top() < b.rect.top(); });
    widgets.clear();
    for (size_t row = 0; row < placed.size();) {
        size_t end = row + 1;
        // A row runs from its first widget while each next widget's centre lies above that first
        // widget's bottom edge. With the first at top 10 and height 24 (bottom 33), a widget at
        // top 12 and height 20 (centre 21) joins the row. One at top 30 and height 24 (centre 41)
        // starts a new row.
        while (end < placed.size() && placed[end].rect.center().y() < placed[row].rect.bottom())
            ++end;
        std::stable_sort(placed.begin() + static_cast<long>(row),
                         placed.begin() + static_cast<long>(end),
                         [](const Placed &a, const Placed &b) {
                             return a.rect.left() < b.rect.left();
                         });
        for (size_t i = row; i < end; ++i)
            widgets.push_back(placed[i].widget);
        row = end;
    }
}
} // namespace

void tabChain(const std::vector<QWidget *> &widgets) {
    // A field built of an inner box takes the focus through that box: the order is set on it.
    auto stop = [](QWidget *w) { return w->focusProxy() ? w->focusProxy() : w; };
    // With fewer than two widgets nothing is linked.
    for (size_t i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(stop(widgets[i - 1]), stop(widgets[i]));
}

void keyboardOrder(QWidget *page) {
    std::vector<QWidget *> fields, buttons, views;
    // The four field classes are tested first, so a widget of those classes counts as a field even
    // if it is also a button; the button test only sees the rest.
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (qobject_cast<TextInput *>(w) || qobject_cast<Combo *>(w) ||
            qobject_cast<OptionButton *>(w) || qobject_cast<CheckBox *>(w)) {
            fields.push_back(w);
        } else if (auto *b = qobject_cast<QAbstractButton *>(w);
                   b && b->focusPolicy() != Qt::NoFocus) {
            // The filter is parented to its button and so is deleted with it.
            b->installEventFilter(new EnterPresses(b));
            buttons.push_back(w);
        } else if (auto *v = qobject_cast<QPlainTextEdit *>(w)) {
            // A plain-text editor whose parent is a TextInput is that field's inner box, not a
            // separate stop, so it stays out of the chain.
            if (!qobject_cast<TextInput *>(w->parentWidget())) {
                v->setTabChangesFocus(true);
                views.push_back(w);
            }
        } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
            t->setTabChangesFocus(true);
            views.push_back(w);
        } else if (qobject_cast<LineView *>(w)) {
            views.push_back(w);
        }
    }
    readingOrder(page, fields);
    readingOrder(page, buttons);
    readingOrder(page, views);
    // Fields come first, then buttons, then views, each group already in reading order, and the
    // whole list is chained pair by pair.
    fields.insert(fields.end(), buttons.begin(), buttons.end());
    fields.insert(fields.end(), views.begin(), views.end());
    for (size_t i = 1; i < fields.size(); ++i)
        QWidget::setTabOrder(fields[i - 1], fields[i]);
}

void enterPresses(const std::vector<TextInput *> &fields, QAbstractButton *command) {
    for (TextInput *field : fields)
        QObject::connect(field, &TextInput::enterPressed, command, [command] {
            // A hidden or disabled command is not pressed, so Enter in the field then does
            // nothing.
            if (command->isEnabled() && command->isVisible())
                command->click();
        });
}

} // namespace gridvane::kit
