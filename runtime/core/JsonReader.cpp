/*
 * Turns JSON text into a document or an AssetError that says where reading stopped, and quotes
 * values in one short line. Parse runs the library's event parser, which calls the builder for
 * each token. The builder keeps a stack of the open containers, puts each value into the top one,
 * and renders that stack as a path when something fails. A callback that returns false ends the
 * parse, and Parse then throws with the text left in `error`.
 */
#include "runtime/core/JsonReader.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "runtime/core/Fields.h"

namespace {

// Builds the document like the library's own DOM parser, but knows the JSON path at every step
// and refuses nesting deeper than JsonReader::MAX_DEPTH (the parser itself is not recursive, but
// printing or walking such a value would be).
class PathTrackingBuilder : public nlohmann::json_sax<Json> {
 public:
  Json root;
  std::string error;  // "at /path: expected ..." once something failed

  bool null() override { return Add(nullptr); }
  bool boolean(bool v) override { return Add(v); }
  bool number_integer(number_integer_t v) override { return Add(v); }
  bool number_unsigned(number_unsigned_t v) override { return Add(v); }
  bool number_float(number_float_t v, const string_t&) override { return Add(v); }
  bool string(string_t& v) override { return Add(std::move(v)); }
  bool binary(binary_t& v) override { return Add(Json::binary(std::move(v))); }
  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool key(string_t& k) override {
    // Kept until the value arrives: Place stores under it, and Path names it if that value fails.
    _stack.back().key = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool end_array() override { return Close(); }

  bool parse_error(std::size_t, const std::string& token,
                   const nlohmann::detail::exception& ex) override {
    if (ex.id == 406) {  // the parser's "number overflow"
      error = "at " + Path() + ": expected a number a double can hold, found " + Cut(token);
      return false;
    }
    std::string what = ex.what();
    // Drops the library's "[json.exception...] " prefix, so the message holds just the reason.
    if (size_t end = what.find("] "); what.rfind("[json.exception", 0) == 0 && end != what.npos)
      what.erase(0, end + 2);
    error = "at " + Path() + ": expected valid JSON (" + what + ")";
    return false;
  }

 private:
  struct Frame {
    // Points into the parent container or at `root`. It stays valid because a parent gains no
    // element while its child is open.
    Json* container;
    std::string key;  // objects: the key of the member being read
  };

  static std::string Cut(const std::string& s) {
    return s.size() > JsonReader::EXCERPT_LENGTH ? s.substr(0, JsonReader::EXCERPT_LENGTH) + "..."
                                                 : s;
  }

  // Path of the value being read: below the top, each container's open child is its last one.
  std::string Path() const {
    std::string p;
    for (size_t i = 0; i < _stack.size(); ++i) {
      const Json& c = *_stack[i].container;
      // Every frame but the top has an open child already stored, so its index is size - 1; the
      // top array is still waiting for element number size. Failing after "[[1], [2," gives
      // "/1/1".
      bool open = i + 1 < _stack.size();
      p += "/";
      p += c.is_array() ? std::to_string(open ? c.size() - 1 : c.size()) : _stack[i].key;
    }
    return p.empty() ? "/" : p;
  }

  Json* Place(Json&& v) {
    if (_stack.empty()) {
      root = std::move(v);
      return &root;
    }
    Frame& f = _stack.back();
    if (f.container->is_array()) {
      f.container->push_back(std::move(v));
      return &f.container->back();
    }
    // A repeated key finds the existing slot, so the last value wins.
    Json& slot = (*f.container)[f.key];
    slot = std::move(v);
    return &slot;
  }
  bool Add(Json&& v) {
    Place(std::move(v));
    return true;
  }
  bool Open(Json&& empty) {
    // Checked before placing: with 64 containers open, the 65th is refused and the path still
    // names where it would have gone.
    if (_stack.size() >= static_cast<size_t>(JsonReader::MAX_DEPTH)) {
      error = "at " + Path() + ": expected at most " + std::to_string(JsonReader::MAX_DEPTH) +
              " levels of nested arrays and objects";
      return false;
    }
    _stack.push_back({Place(std::move(empty)), {}});
    return true;
  }
  bool Close() {
    _stack.pop_back();
    return true;
  }

  std::vector<Frame> _stack;
};

std::string Scalar(const Json& v) {
  if (v.is_string()) {
    // One byte more than the limit is kept, so with its quotes a long string still exceeds the
    // default length and Excerpt marks it as cut.
    const std::string& s = v.get_ref<const std::string&>();
    // Cut first, so a long string is not copied whole; a cut character reads as U+FFFD.
    Json head = s.size() > JsonReader::EXCERPT_LENGTH
                    ? Json(s.substr(0, JsonReader::EXCERPT_LENGTH + 1))
                    : v;
    return head.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Shallow(const Json& v) {
  if (v.is_array()) return v.empty() ? "[]" : "[...]";
  if (v.is_object()) return v.empty() ? "{}" : "{...}";
  return Scalar(v);
}

}  // namespace

Json JsonReader::Parse(std::string_view text, const std::string& file) {
  PathTrackingBuilder builder;
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const Json::exception& e) {
    throw AssetError(file + ": at /: expected valid JSON (" + e.what() + ")");
  }
  if (!ok) {
    throw AssetError(file + ": " +
                     (builder.error.empty() ? "at /: expected valid JSON" : builder.error));
  }
  // A member is not moved implicitly on return; without the move the whole document would be
  // copied.
  return std::move(builder.root);
}

std::string JsonReader::Excerpt(const Json& value, size_t length) {
  std::string out;
  if (value.is_array() || value.is_object()) {
    bool array = value.is_array();
    out = array ? "[" : "{";
    const char* separator = "";
    // Stops as soon as the text passes `length`, so a huge container costs only its first few
    // members.
    for (auto it = value.begin(); it != value.end() && out.size() <= length; ++it) {
      out += separator;
      // The key goes through Scalar to be quoted, escaped and shortened like any string value.
      if (!array) out += Scalar(Json(it.key())) + ": ";
      out += Shallow(*it);
      separator = ", ";
    }
    out += array ? "]" : "}";
  } else {
    out = Scalar(value);
  }
  if (out.size() > length) out = out.substr(0, length) + "...";
  return out;
}
