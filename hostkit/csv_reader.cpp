/*
 * Splits CSV text into records and fields in one forward pass that ends at the first departure
 * from the strict form. ReadCsv runs a TReader over the text; Record chooses Quoted or Plain for
 * each field by its first character. They all advance the one offset i_, and the field readers
 * stop at the separator, which Record consumes. WithoutFormulaGuard is separate and works on a
 * single field.
 */
#include "hostkit/csv_reader.h"

namespace hostkit {

namespace {

class TReader {
public:
    TReader(std::string_view text, TCsvText& out) : s_(text), out_(out) {}

    void Run() {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") {
            out_.Bom = true;
            i_ = 3;
        }
        while (i_ < s_.size() && out_.Error.empty()) Record();
    }

private:
    void Fail(const char* why) {
        // The first error wins, with i_ at that moment as its offset.
        if (out_.Error.empty()) {
            out_.Error = why;
            out_.ErrorAt = i_;
        }
    }

    void Record() {
        std::vector<std::string> fields;
        out_.EndsWithLineBreak = false;
        for (;;) {
            const bool quoted = i_ < s_.size() && s_[i_] == '"';
            fields.push_back(quoted ? Quoted() : Plain());
            if (!out_.Error.empty()) break;
            // The end of the text may close a record without CRLF. After a trailing comma an empty
            // field is read first, so a, gives two fields.
            if (i_ == s_.size()) break;
            if (s_[i_] == ',') {
                ++i_;
                continue;
            }
            if (s_.substr(i_, 2) == "\r\n") {
                i_ += 2;
                out_.EndsWithLineBreak = true;
                break;
            }
            Fail("a record that does not end with CRLF");
            break;
        }
        out_.Rows.push_back(std::move(fields));
    }

    std::string Plain() {
        const size_t from = i_;
        while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '\r' && s_[i_] != '\n') {
            if (s_[i_] == '"') {
                Fail("a quote inside a field that is not quoted");
                break;
            }
            ++i_;
        }
        if (i_ < s_.size() && (s_[i_] == '\n' || (s_[i_] == '\r' && s_.substr(i_, 2) != "\r\n")))
            Fail("a line break that is not CRLF");
        return std::string(s_.substr(from, i_ - from));
    }

    std::string Quoted() {
        std::string field;
        ++i_;
        for (;;) {
            if (i_ == s_.size()) {
                Fail("a quoted field that never closes");
                return field;
            }
            const char c = s_[i_++];
            if (c != '"') {
                field += c;
            } else if (i_ < s_.size() && s_[i_] == '"') {
                // A doubled quote stands for one quote and does not close the field: "a""b" yields
                // a"b.
                field += '"';
                ++i_;
            } else {
                break;
            }
        }
        if (i_ < s_.size() && s_[i_] != ',' && s_.substr(i_, 2) != "\r\n") Fail("text after a closing quote");
        return field;
    }

    std::string_view s_;
    TCsvText& out_;
    size_t i_ = 0;
};

}  // namespace

TCsvText ReadCsv(std::string_view text) {
    TCsvText out;
    TReader(text, out).Run();
    return out;
}

std::string_view WithoutFormulaGuard(std::string_view field) {
    // Two characters are needed, so a lone apostrophe stays; '=1 becomes =1, while 'abc is kept
    // whole.
    if (field.size() >= 2 && field[0] == '\'' && std::string_view("=+-@\t\r").find(field[1]) != std::string_view::npos)
        field.remove_prefix(1);
    return field;
}

}  // namespace hostkit
