/*
 * Runs page 4, which converts sheet numbers between the new and old numberings, and supplies the
 * format help shared with page 5. In single mode convertOne reads the typed number with ConvertTH
 * and shows the result in a locked field. Batch mode shows Frame_04_3 with the file name, output
 * options and result view. startBatch hands the file to the batch converter, whose text goes into
 * the editable QTextEdit. Past editableBatchLines lines it goes instead to a read-only LineView in
 * the same place, with showBatchLines keeping exactly one of the two visible. firstColumnTabStop
 * sizes the tab stop so a comparison list's second column lines up.
 */
#include "pages/conversion_page.h"

#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <memory>

#include "numbering/convert.h"
#include "pages/page_kit.h"
#include "shell/controls/line_view.h"
#include "shell/controls/option_button.h"
#include "shell/controls/text_input.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "tasks/batch_convert.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace gridvane {

// The columns are padded with U+3000 ideographic spaces so they line up under the full-width
// headings. Each line ends in kCrLf, and the message is flagged as a table.
Message formatHelpMessage() {
    const char *const lines[] = {
        "新、旧图号标准格式：",
        "",
        " 比例尺\u3000\u3000\u3000新图号\u3000\u3000\u3000旧图号",
        "1：100万 \u3000K49 \u3000\u3000\u3000\u3000K-49",
        "1：50万\u3000\u3000K49B002002\u3000K-49-D",
        "1：25万\u3000\u3000K49C004004\u3000K-49-[16]",
        "1：10万\u3000\u3000K49D012012\u3000K-49-144",
        "1：5万 \u3000\u3000K49E024024\u3000K-49-144-D",
        "1：2.5万 \u3000K49F048048\u3000K-49-144-D-4",
        "1：1万 \u3000\u3000K49G096096\u3000K-49-144-(64)",
        "1：5千 \u3000\u3000K49H192192\u3000K-49-144-(64)-d    ",
    };
    std::string text;
    for (const char *l : lines) {
        text += l;
        text += kCrLf;
    }
    Message help{text, "帮助", MessageIcon::Information, MessageButtons::Ok};
    help.table = true;
    return help;
}

ConversionPage::ConversionPage(MainWindow &window) : QObject(window.frame(4)), m_window(window) {
    QWidget *f = window.frame(4);
    Opt_04_TH_1 =
        kit::option(f, "Opt_04_TH_1", QStringLiteral("单图幅计算"), QRect(20, 10, 110, 20));
    Opt_04_TH_2 =
        kit::option(f, "Opt_04_TH_2", QStringLiteral("批图幅计算"), QRect(150, 10, 110, 20));
    // Single mode is the default, matching the batch frame being hidden further down.
    Opt_04_TH_1->setValue(true);

    kit::label(f, "Label_04_In", QStringLiteral("输入图号："), QRect(20, 42, 80, 28));
    Text_04_In_TH = kit::input(f, "Text_04_In_TH", QRect(96, 40, 200, 30), 2,
                               QStringLiteral("输入标准格式新、旧图号。"));
    QFont big = Text_04_In_TH->font();
    big.setPixelSize(16);
    Text_04_In_TH->setInputFont(big);
    kit::label(f, "Label_04_Out", QStringLiteral("结果显示："), QRect(20, 82, 80, 28));
    Text_04_Out_TH = kit::input(f, "Text_04_Out_TH", QRect(96, 80, 200, 30), 2);
    Text_04_Out_TH->setInputFont(big);
    // The result field is locked and greyed so it only displays ConvertTH's output.
    Text_04_Out_TH->setLocked(true);
    Text_04_Out_TH->setBackColor(QColor(212, 208, 200));
    Text_04_Out_TH->setForeColor(QColor(128, 0, 0));
    Cmd_04_单幅计算 =
        kit::button(f, "Cmd_04_单幅计算", QStringLiteral("计算( &B )"), QRect(316, 40, 96, 30));
    Cmd_04_新旧图号格式 = kit::button(f, "Cmd_04_新旧图号格式", QStringLiteral("图号格式(&H)"),
                                      QRect(316, 80, 96, 30));

    Frame_04_3 = new QWidget(f);
    Frame_04_3->setObjectName(QStringLiteral("Frame_04_3"));
    Frame_04_3->setGeometry(0, 118, 585, 206);
    kit::label(Frame_04_3, "Label_04_File", QStringLiteral("文件名："), QRect(20, 4, 70, 24));
    Text_04_TH_File = kit::input(Frame_04_3, "Text_04_TH_File", QRect(80, 4, 300, 24), 0,
                                 QStringLiteral("请单击右边按纽浏览文件"));
    Cmd_04_文件选择 =
        kit::button(Frame_04_3, "Cmd_04_文件选择", QStringLiteral("…"), QRect(382, 4, 28, 24));
    Cmd_04_文件选择->setToolTip(QStringLiteral("浏览图号文件"));
    QGroupBox *g =
        kit::group(Frame_04_3, "Frame_04_Out", QStringLiteral("输出选项"), QRect(420, 0, 160, 70));
    Opt_04_Out_1 =
        kit::option(g, "Opt_04_Out_1", QStringLiteral("输出转换后图号文件"), QRect(8, 20, 150, 20));
    Opt_04_Out_2 = kit::option(g, "Opt_04_Out_2", QStringLiteral("输出新旧图号对比文件"),
                               QRect(8, 44, 150, 20));
    Opt_04_Out_1->setValue(true);
    Cmd_04_批图号计算 = kit::button(Frame_04_3, "Cmd_04_批图号计算",
                                    QStringLiteral("开始计算( &J )"), QRect(290, 36, 120, 28));
    Text_04_Out_1 = new QTextEdit(Frame_04_3);
    Text_04_Out_1->setObjectName(QStringLiteral("Text_04_Out_1"));
    Text_04_Out_1->setAcceptRichText(false);
    Text_04_Out_1->setGeometry(20, 74, 560, 128);
    Text_04_Lines = new LineView(Frame_04_3);
    Text_04_Lines->setObjectName(QStringLiteral("Text_04_Lines"));
    // The LineView takes the editable view's geometry and font, so swapping between them does not
    // move or restyle the text.
    Text_04_Lines->setGeometry(Text_04_Out_1->geometry());
    Text_04_Lines->setFont(Text_04_Out_1->font());
    Text_04_Lines->hide();
    Frame_04_3->hide();

    connect(Cmd_04_单幅计算, &QPushButton::clicked, this, &ConversionPage::convertOne);
    connect(Cmd_04_新旧图号格式, &QPushButton::clicked, this,
            [this] { m_window.dialogs().message(formatHelpMessage()); });
    connect(Cmd_04_文件选择, &QPushButton::clicked, this, &ConversionPage::browse);
    connect(Cmd_04_批图号计算, &QPushButton::clicked, this, &ConversionPage::startBatch);

    auto changed = [&window] { window.state().Changes(kConversionPage) = 1; };
    connect(Opt_04_TH_1, &OptionButton::clicked, this, [this, changed] {
        Frame_04_3->hide();
        changed();
    });
    connect(Opt_04_TH_2, &OptionButton::clicked, this, [this, changed] {
        Frame_04_3->show();
        changed();
    });
    for (OptionButton *o : {Opt_04_Out_1, Opt_04_Out_2})
        connect(o, &OptionButton::clicked, this, changed);
    for (TextInput *t : {Text_04_In_TH, Text_04_TH_File, Text_04_Out_TH})
        connect(t, &TextInput::changed, this, changed);

    // The frame's visibility is otherwise set only by clicks on the two mode options. After
    // settings are applied, it is therefore made to follow the restored Opt_04_TH_2.
    window.hooks().afterSettings.push_back(
        [this] { Frame_04_3->setVisible(Opt_04_TH_2->value()); });
    window.addPageSettings(PageSettings{
        kConversionPage,
        "NewOldMap",
        {optionKey("单图幅计算", Opt_04_TH_1), optionKey("批图幅计算", Opt_04_TH_2),
         textKey("图号", Text_04_In_TH, false), textKey("文件名", Text_04_TH_File, false),
         optionKey("输出单图号", Opt_04_Out_1), optionKey("输出新旧对比", Opt_04_Out_2)}});
}

void ConversionPage::convertOne() {
    QString typed = Text_04_In_TH->text();
    // Only the ends are trimmed; any inner blanks are left for ConvertTH's own cleaning.
    while (typed.startsWith(QLatin1Char(' ')))
        typed.remove(0, 1);
    while (typed.endsWith(QLatin1Char(' ')))
        typed.chop(1);
    if (typed.isEmpty()) {
        m_window.dialogs().message(
            Message{"请输入图号！", "图号错误", MessageIcon::None, MessageButtons::Ok});
        return;
    }
    // AskTH stays set in the shared state, so page 5's compute also reports reading errors after a
    // single conversion here.
    m_window.state().AskTH = true;
    std::string th = typed.toStdString(), result;
    if (auto msg = ConvertTH(th, result)) {
        m_window.dialogs().message(*msg);
        return;
    }
    // The result field changes only on success; after a refusal the previous result stays.
    Text_04_Out_TH->setText(QString::fromStdString(result));
}

void ConversionPage::browse() {
    QString path = m_window.ChooseOpenFile();
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    Text_04_TH_File->setText(path);
    showBatchLines(nullptr); // a long batch's lines give way to the editable view
    Text_04_Out_1->textCursor().insertText(path);
}

void ConversionPage::startBatch() {
    Dialogs &d = m_window.dialogs();
    d.setWaitCursor(true);
    const QString path = Text_04_TH_File->text().trimmed();
    // With a file name the batch runs at once. Without one the user is told and the browser opens,
    // but the batch does not start until the button is pressed again.
    if (!path.isEmpty()) {
        SaveTHFile(path);
        d.setWaitCursor(false);
        m_window.state().Changes(kConversionPage) = 1;
        return;
    }
    d.setWaitCursor(false);
    d.message(Message{"请选择图号文件名！", "文件错误", MessageIcon::None, MessageButtons::Ok});
    browse();
}

void ConversionPage::SaveTHFile(const QString &SelectFile) {
    BatchOptions o;
    // The comparison file is written whenever the first output option is off.
    o.comparison = !Opt_04_Out_1->value();
    // Every refused line is shown (named by line and text), whatever single conversion came
    // before; the box's 全部忽略 ends the run of them.
    o.askTH = true;
    Dialogs &d = m_window.dialogs();
    // The namespace qualifier is needed because this member's own name hides the free SaveTHFile
    // in unqualified lookup.
    BatchResult r =
        gridvane::SaveTHFile(SelectFile.toStdString(), o, messagesUntilIgnored(d));
    // Without view text the views are left as they were, but the closing message is still shown.
    if (r.viewText) {
        auto lines = std::make_shared<TextLines>(std::move(*r.viewText));
        // With the default limit, a 100,001-line result goes to the LineView and a 100,000-line
        // one to the editable view.
        if (lines->lineCount() > editableBatchLines) {
            Text_04_Lines->setTabStopDistance(
                firstColumnTabStop(QFontMetricsF(Text_04_Lines->font()), lines->text()));
            showBatchLines(lines);
        } else {
            showBatchLines(nullptr);
            const QString text = QString::fromStdString(lines->text());
            Text_04_Out_1->setPlainText(text);
            fitTabStop(Text_04_Out_1, text);
        }
    }
    d.message(r.closing);
}

void ConversionPage::showBatchLines(std::shared_ptr<const LineSource> lines) {
    // When the LineView takes over, the editable view is emptied. The two then swap visibility, so
    // exactly one of them shows.
    if (lines)
        Text_04_Out_1->clear();
    Text_04_Lines->setSource(lines);
    Text_04_Lines->setVisible(lines != nullptr);
    Text_04_Out_1->setVisible(lines == nullptr);
}

qreal firstColumnTabStop(const QFontMetricsF &metrics, std::string_view text) {
    // In a comparison list the first column (the cleaned input) ends at a TAB. The tab stop is
    // put beyond the widest first column, so the second column never runs into it. The longest
    // columns (by characters) are measured; two blanks keep the columns apart. A column's
    // width is the sum of its characters' advances, each character measured once.
    QHash<char32_t, qreal> advances;
    // Advances are cached per code point. A long list made of a few distinct characters measures
    // each of them only once.
    auto widthOf = [&](std::string_view column) {
        qreal width = 0;
        const QString chars = QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size()));
        for (char32_t c : chars.toUcs4()) {
            auto at = advances.find(c);
            if (at == advances.end())
                at = advances.insert(c, metrics.horizontalAdvance(QString::fromUcs4(&c, 1)));
            width += *at;
        }
        return width;
    };
    auto characters = [](std::string_view bytes) {
        // Counts UTF-8 characters by counting bytes that are not continuation bytes (10xxxxxx).
        // For example, "K-49" counts 4 and a three-byte Chinese character counts 1.
        return std::count_if(bytes.begin(), bytes.end(),
                             [](char b) { return (static_cast<unsigned char>(b) & 0xC0) != 0x80; });
    };
    auto forEachFirstColumn = [text](auto &&onColumn) {
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            // Lines without a TAB have no first column and are skipped. A final line without '\n'
            // ends at the text's end, and start then passes the size.
            const std::string_view line = text.substr(start, end - start);
            const size_t tab = line.find('\t');
            if (tab != std::string_view::npos)
                onColumn(line.substr(0, tab));
            start = end + 1;
        }
    };
    long long longest = 0;
    // The first pass finds only the longest character count; nothing is measured yet.
    forEachFirstColumn([&](std::string_view c) { longest = std::max<long long>(longest, characters(c)); });
    qreal widest = 0;
    forEachFirstColumn([&](std::string_view c) {
        // Only columns within four characters of the longest are measured. If the longest has 12
        // characters, columns of 8 or more are measured and shorter ones are skipped.
        if (characters(c) + 4 >= longest)
            widest = std::max(widest, widthOf(c));
    });
    const qreal gap = metrics.horizontalAdvance(QStringLiteral("  "));
    // The tab stop is at least 80, which also covers text with no TAB at all, where widest stays
    // 0.
    return std::max<qreal>(80, widest + gap);
}

void fitTabStop(QTextEdit *view, const QString &text) {
    // toStdString yields UTF-8, which is the encoding firstColumnTabStop expects.
    view->setTabStopDistance(firstColumnTabStop(QFontMetricsF(view->font()), text.toStdString()));
}

} // namespace gridvane
