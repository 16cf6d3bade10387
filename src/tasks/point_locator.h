// The sheets of many points, for columns of scales and numberings: the heart of a locate run.
#pragma once

#include "numbering/convert.h"
#include "numbering/locate.h"
#include "numbering/scale_table.h"
#include "support/line_pipeline.h"

#include <ostream>
#include <string>
#include <vector>

namespace gridvane {

// One column of sheet numbers: a scale and a numbering.
struct SheetColumn {
    int k;
    bool old;
    std::string name;
};

class PointLocator {
public:
    // Messages about points without a sheet go to `messages`.
    PointLocator(std::vector<SheetColumn> columns, EdgeRule rule, std::ostream &messages)
        : m_columns(std::move(columns)), m_rule(rule), m_messages(messages) {}

    // The sheet numbers of the point (seconds of arc) for each column, "-1" where there is
    // none; `prefix()` names the point in a message, formed only when one is needed. Sets
    // `rejected` when a column has no number.
    template <typename Prefix>
    const std::vector<std::string> &sheets(double L, double B, const Prefix &prefix,
                                           bool &rejected) {
        m_out.resize(m_columns.size());
        char number[ScaleTable::kLongestNumber];
        int located = 0;
        size_t n = 0;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const SheetColumn &c = m_columns[i];
            if (c.k != located) {
                n = pointOnSheetGrid(L / 3600, B / 3600) ? locateInto(L, B, c.k, number, m_rule)
                                                         : 0;
                located = c.k;
                if (n == 0) {
                    m_messages << prefix() << "点不在图幅网格内\n";
                    rejected = true;
                }
            }
            if (n == 0) {
                m_out[i] = "-1";
            } else if (c.old) {
                m_th.assign(number, n);
                if (auto msg = ConvertTH(m_th, m_result)) {
                    pipeline::writeMessage(m_messages, *msg, prefix());
                    rejected = true;
                }
                m_out[i] = m_result;
            } else {
                m_out[i].assign(number, n);
            }
        }
        return m_out;
    }
    const std::vector<SheetColumn> &columns() const { return m_columns; }

private:
    std::vector<SheetColumn> m_columns;
    EdgeRule m_rule;
    std::ostream &m_messages;
    std::vector<std::string> m_out;
    std::string m_th, m_result;
};

} // namespace gridvane
