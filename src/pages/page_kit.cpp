#include "pages/page_kit.h"

#include "numbering/scale_table.h"
#include "shell/controls/check_box.h"
#include "shell/controls/combo.h"
#include "shell/controls/option_button.h"
#include "shell/controls/progress_bar.h"
#include "shell/controls/text_input.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace gridvane::kit {

QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &r) {
    auto *l = new QLabel(text, parent);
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
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    p->setFont(f);
    p->hide();
    return p;
}

QPlainTextEdit *resultView(QWidget *parent, const char *name, const char *headingName,
                           const QRect &r, const QString &tip) {
    label(parent, headingName, QStringLiteral("计算结果"), QRect(r.x(), r.y() - 20, 120, 18));
    auto *v = new QPlainTextEdit(parent);
    v->setObjectName(QString::fromUtf8(name));
    v->setGeometry(r);
    v->setToolTip(tip);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return v;
}

void focusColours(TextInput *input) {
    const QColor normal = input->palette().color(QPalette::Base);
    QObject::connect(input, &TextInput::focusGained, input,
                     [input] { input->setBackColor(QColor(192, 192, 255)); });
    QObject::connect(input, &TextInput::focusLost, input,
                     [input, normal] { input->setBackColor(normal); });
}

void fillScaleList(Combo *list) {
    list->Clear();
    for (int p = 0; p < ScaleTable::kScales; ++p)
        list->AddItem(QString::fromUtf8(ScaleTable::listText(p)));
}

} // namespace gridvane::kit
