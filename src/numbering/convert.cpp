#include "numbering/convert.h"

#include "numbering/scale_table.h"
#include "numbering/sheet_reader.h"
#include "support/legacy_numbers.h"

namespace gridvane {

Message limitMessage(int k) {
    static const char *const kEndings[] = {
        " 的图号后6位行列数只能是 1 ！",      " 的图号后6位行列数最大不超过 2 ！",
        " 的图号后6位行列数最大不超过 4 ！",  " 的图号后6位行列数最大不超过 12 ！",
        " 的图号后6位行列数最大不超过 24 ！", " 的图号后6位行列数最大不超过 48 ！",
        " 的图号后6位行列数最大不超过 96 ！", " 的图号后6位行列数最大不超过 192 ！",
    };
    return Message{"比例尺为 1:" + legacy::numberText(ScaleTable::denominator(k)) + kEndings[k - 1],
                   "行列号错误", MessageIcon::Critical, MessageButtons::Ok};
}

namespace {

void appendNumber(std::string &s, int v) {
    char buf[8];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n > 0)
        s.push_back(buf[--n]);
}

void appendPadded(std::string &s, int v, int width) {
    char buf[8];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    s.append(buf, static_cast<size_t>(width));
}

std::optional<Message> newToOld(const SheetFields &f, std::string &out) {
    const int k = f.k;
    const int r = f.r, c = f.c;
    if (k == 1) {
        if (r != 1 || c != 1)
            return limitMessage(1);
    } else {
        int limit = ScaleTable::perMillion(k);
        if (r > limit || c > limit)
            return limitMessage(k);
    }
    out.clear();
    out.push_back(f.rowLetter);
    out.push_back('-');
    if (f.C < 0) {
        out.push_back('-');
        appendNumber(out, -f.C);
    } else {
        appendNumber(out, f.C);
    }
    auto hundredK = [](int r100, int c100) { return 12 * (r100 - 1) + c100; };
    switch (k) {
    case 1:
        break;
    case 2:
        out.push_back('-');
        out.push_back(static_cast<char>(64 + 2 * (r - 1) + c));
        break;
    case 3:
        out += "-[";
        appendNumber(out, 4 * (r - 1) + c);
        out.push_back(']');
        break;
    case 4:
        out.push_back('-');
        appendNumber(out, hundredK(r, c));
        break;
    case 5: {
        int N = hundredK((r - 1) / 2 + 1, (c - 1) / 2 + 1);
        int q = 2 * ((r - 1) % 2) + ((c - 1) % 2) + 1;
        out.push_back('-');
        appendNumber(out, N);
        out.push_back('-');
        out.push_back(static_cast<char>(64 + q));
        break;
    }
    case 6: {
        int r50 = (r - 1) / 2 + 1, c50 = (c - 1) / 2 + 1;
        int N = hundredK((r50 - 1) / 2 + 1, (c50 - 1) / 2 + 1);
        int q = 2 * ((r50 - 1) % 2) + ((c50 - 1) % 2) + 1;
        int m = 2 * ((r - 1) % 2) + ((c - 1) % 2) + 1;
        out.push_back('-');
        appendNumber(out, N);
        out.push_back('-');
        out.push_back(static_cast<char>(64 + q));
        out.push_back('-');
        appendNumber(out, m);
        break;
    }
    case 7: {
        int N = hundredK((r - 1) / 8 + 1, (c - 1) / 8 + 1);
        int p = 8 * ((r - 1) % 8) + ((c - 1) % 8) + 1;
        out.push_back('-');
        appendNumber(out, N);
        out += "-(";
        appendNumber(out, p);
        out.push_back(')');
        break;
    }
    case 8: {
        int r10 = (r - 1) / 2 + 1, c10 = (c - 1) / 2 + 1;
        int N = hundredK((r10 - 1) / 8 + 1, (c10 - 1) / 8 + 1);
        int p = 8 * ((r10 - 1) % 8) + ((c10 - 1) % 8) + 1;
        int d = 2 * ((r - 1) % 2) + ((c - 1) % 2) + 1;
        out.push_back('-');
        appendNumber(out, N);
        out += "-(";
        appendNumber(out, p);
        out += ")-";
        out.push_back(static_cast<char>(96 + d));
        break;
    }
    }
    return std::nullopt;
}

void oldToNew(const SheetFields &f, std::string &out) {
    int r = 1, c = 1;
    const int R100 = (f.N - 1) / 12 + 1, C100 = (f.N - 1) % 12 + 1;
    switch (f.k) {
    case 1:
        break;
    case 2:
        r = (f.q - 1) / 2 + 1;
        c = (f.q - 1) % 2 + 1;
        break;
    case 3:
        r = (f.q - 1) / 4 + 1;
        c = (f.q - 1) % 4 + 1;
        break;
    case 4:
        r = R100;
        c = C100;
        break;
    case 5:
        r = 2 * (R100 - 1) + (f.q - 1) / 2 + 1;
        c = 2 * (C100 - 1) + (f.q - 1) % 2 + 1;
        break;
    case 6: {
        int r50 = 2 * (R100 - 1) + (f.q - 1) / 2 + 1;
        int c50 = 2 * (C100 - 1) + (f.q - 1) % 2 + 1;
        r = 2 * (r50 - 1) + (f.m - 1) / 2 + 1;
        c = 2 * (c50 - 1) + (f.m - 1) % 2 + 1;
        break;
    }
    case 7:
        r = 8 * (R100 - 1) + (f.p - 1) / 8 + 1;
        c = 8 * (C100 - 1) + (f.p - 1) % 8 + 1;
        break;
    case 8: {
        int r10 = 8 * (R100 - 1) + (f.p - 1) / 8 + 1;
        int c10 = 8 * (C100 - 1) + (f.p - 1) % 8 + 1;
        r = 2 * (r10 - 1) + (f.d - 1) / 2 + 1;
        c = 2 * (c10 - 1) + (f.d - 1) % 2 + 1;
        break;
    }
    }
    out.clear();
    out.push_back(f.rowLetter);
    appendPadded(out, f.C, 2);
    out.push_back(ScaleTable::letter(f.k));
    appendPadded(out, r, 3);
    appendPadded(out, c, 3);
}

} // namespace

std::optional<Message> ConvertTH(std::string &th, std::string &result) {
    SheetFields f;
    if (auto msg = readSheetNumber(th, f)) {
        result = "-1";
        return msg;
    }
    if (f.direction == Direction::OldNew) {
        oldToNew(f, result);
        return std::nullopt;
    }
    if (auto msg = newToOld(f, result)) {
        result = "-1";
        return msg;
    }
    return std::nullopt;
}

} // namespace gridvane
