/*
 * Parses JSON text into an ordered_json with a custom SAX handler, OrderedBuilder. The parser
 * calls the handler's event methods in document order. m_stack holds the containers currently
 * open, slot() picks where each new value goes, and key() sets m_member for the next value.
 * m_indexes runs parallel to m_stack, with one entry per open container, so that repeated member
 * names are found without a linear scan in large objects.
 */
#include "formats/feature_json.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gridvane::formats {

namespace {

using Json = nlohmann::ordered_json;
using Members = Json::object_t::Container;

// Builds the value from the parser's events, as the library's own builder does, except that a
// member is appended without searching the object: small objects are searched for a repeated
// name, larger ones keep an index of their names.
class OrderedBuilder {
public:
    explicit OrderedBuilder(Json &root) : m_root(root) {}

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(Json::number_integer_t v) { return put(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
    bool number_float(Json::number_float_t v, const std::string &) { return put(v); }
    bool string(std::string &v) { return put(std::move(v)); }
    bool binary(Json::binary_t &v) { return put(Json::binary(std::move(v))); }

    bool start_object(std::size_t) {
        // The new container is put in place in its parent before its members are read, so the
        // pointer on the stack stays valid while it is filled.
        m_stack.push_back(slot());
        *m_stack.back() = Json::object();
        // Arrays also push an entry, which stays empty, so both stacks always pop together.
        m_indexes.emplace_back();
        return true;
    }
    bool key(std::string &name) {
        Members &members = static_cast<Members &>(m_stack.back()->get_ref<Json::object_t &>());
        std::unique_ptr<std::unordered_map<std::string, size_t>> &index = m_indexes.back();
        constexpr size_t kSearched = 16;
        // The index is built lazily once an object reaches 16 members, taking in the names already
        // present; smaller objects are scanned.
        if (!index && members.size() >= kSearched) {
            index = std::make_unique<std::unordered_map<std::string, size_t>>();
            for (size_t i = 0; i < members.size(); ++i)
                index->emplace(members[i].first, i);
        }
        if (index) {
            auto [at, added] = index->emplace(name, members.size());
            // For a repeated name, the first position is reused and the new value overwrites the
            // old one.
            if (!added) {
                m_member = &members[at->second].second;
                return true;
            }
        } else {
            for (auto &m : members)
                if (m.first == name) {
                    m_member = &m.second;
                    return true;
                }
        }
        members.emplace_back(std::move(name), nullptr);
        m_member = &members.back().second;
        return true;
    }
    bool end_object() {
        m_stack.pop_back();
        m_indexes.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        m_stack.push_back(slot());
        *m_stack.back() = Json::array();
        m_indexes.emplace_back();
        return true;
    }
    bool end_array() { return end_object(); }

    // Returning false stops sax_parse, which then reports failure.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) {
        m_failed = true;
        return false;
    }
    bool failed() const { return m_failed; }

private:
    // Where the next value goes: the root, the next element of an array, or the member just
    // named.
    Json *slot() {
        if (m_stack.empty())
            return &m_root;
        Json &parent = *m_stack.back();
        if (parent.is_array()) {
            parent.get_ref<Json::array_t &>().emplace_back();
            return &parent.get_ref<Json::array_t &>().back();
        }
        // Inside an object this is the member that key() just added or found.
        return m_member;
    }
    template <typename V> bool put(V &&v) {
        *slot() = Json(std::forward<V>(v));
        return true;
    }

    Json &m_root;
    std::vector<Json *> m_stack;
    std::vector<std::unique_ptr<std::unordered_map<std::string, size_t>>> m_indexes;
    Json *m_member = nullptr;
    bool m_failed = false;
};

} // namespace

nlohmann::ordered_json parseOrderedJson(std::string_view text) {
    Json value;
    OrderedBuilder builder(value);
    // The value is rebuilt only through the builder; on any failure the partial value is replaced
    // by a discarded one.
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok || builder.failed())
        return Json(Json::value_t::discarded);
    return value;
}

} // namespace gridvane::formats
