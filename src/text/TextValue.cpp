/*
 * Reads a number from the front of a text and ignores whatever follows it. A Scanner hides the
 * blanks, so the readers see "1 2" as 12; a leading "&" selects the radix reader, anything else
 * the decimal one. The decimal reader gathers a cleaned ASCII copy for std::from_chars and tracks
 * the number's magnitude beside it, because that call does not say whether an out-of-range result
 * was too large or too small. The saturating function does the work, and the optional one turns
 * its infinities into failures.
 */
#include "text/TextValue.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tintwick {
namespace {

bool IsSkipped(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

int DigitValue(char16_t c, int base) {
    int value = -1;
    if (c >= u'0' && c <= u'9') {
        value = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
        value = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
        value = c - u'A' + 10;
    }
    // A digit too large for the base counts as no digit, so "&o18" stops at the 8 and reads 1.
    return value < base ? value : -1;
}

// Cursor over the text that hides the skipped characters.
class Scanner {
  public:
    // Skipping here and after each step keeps the cursor on a visible character or at the end.
    explicit Scanner(std::u16string_view text) : text_(text) { Skip(); }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // The zero returned at the end matches no digit, sign or letter, so the reading loops need no
    // end test of their own.
    char16_t Peek() const { return AtEnd() ? u'\0' : text_[pos_]; }
    void Next() {
        ++pos_;
        Skip();
    }

  private:
    void Skip() {
        while (pos_ < text_.size() && IsSkipped(text_[pos_])) {
            ++pos_;
        }
    }
    std::u16string_view text_;
    std::size_t pos_ = 0;
};

// Without digits the result is 0. The value is never wrapped to a signed integer: "&hFFFF" gives
// 65535. A long enough run of digits grows to infinity.
double ReadRadixDigits(Scanner& scan, int base) {
    double value = 0.0;
    for (int digit = 0; (digit = DigitValue(scan.Peek(), base)) >= 0; scan.Next()) {
        value = value * base + digit;
    }
    return value;
}

double ReadDecimal(Scanner& scan) {
    // Collect the number as plain ASCII and let the standard library do the
    // correctly rounded conversion.
    std::string number;
    // The sign stays out of the collected text, since std::from_chars accepts no leading plus, and
    // is applied to the result instead.
    bool negative = false;
    if (scan.Peek() == u'+' || scan.Peek() == u'-') {
        negative = scan.Peek() == u'-';
        scan.Next();
    }
    bool anyDigit = false;
    // Decimal exponent of the leading significant digit, to tell an
    // underflow (which reads as zero) from an overflow when the conversion
    // reports a result out of range.
    long long leadExponent = 0;
    bool seenSignificant = false;
    long long integerDigits = 0;
    while (DigitValue(scan.Peek(), 10) >= 0) {
        // Leading zeros are collected but not counted: "007" has one integer digit.
        if (scan.Peek() != u'0' || seenSignificant) {
            seenSignificant = true;
            ++integerDigits;
        }
        number += static_cast<char>(scan.Peek());
        anyDigit = true;
        scan.Next();
    }
    long long fractionZeros = 0;
    if (scan.Peek() == u'.') {
        number += '.';
        scan.Next();
        while (DigitValue(scan.Peek(), 10) >= 0) {
            if (!seenSignificant) {
                if (scan.Peek() == u'0') {
                    ++fractionZeros;
                } else {
                    seenSignificant = true;
                }
            }
            number += static_cast<char>(scan.Peek());
            anyDigit = true;
            scan.Next();
        }
    }
    if (!anyDigit) {
        return negative ? -0.0 : 0.0;
    }
    // 123.4 has three integer digits and gives 2; 0.05 has one zero after the point and gives -2.
    leadExponent = integerDigits > 0 ? integerDigits - 1 : -(fractionZeros + 1);
    if (scan.Peek() == u'e' || scan.Peek() == u'E') {
        // An exponent letter counts only when digits follow it.
        std::string exponent = "e";
        // A copy looks ahead, and the real cursor moves only once a digit is found; "2e+"
        // therefore reads as 2.
        Scanner look = scan;
        look.Next();
        if (look.Peek() == u'+' || look.Peek() == u'-') {
            exponent += static_cast<char>(look.Peek());
            look.Next();
        }
        long long exponentValue = 0;
        bool exponentDigits = false;
        while (DigitValue(look.Peek(), 10) >= 0) {
            exponent += static_cast<char>(look.Peek());
            // Capped so that a long exponent cannot overflow the counter; the collected text still
            // keeps all its digits.
            if (exponentValue < 1'000'000'000) {
                exponentValue = exponentValue * 10 + (look.Peek() - u'0');
            }
            exponentDigits = true;
            look.Next();
        }
        if (exponentDigits) {
            number += exponent;
            leadExponent += exponent[1] == '-' ? -exponentValue : exponentValue;
            scan = look;
        }
    }
    // Past this point there is a nonzero digit, so leadExponent describes a real magnitude.
    if (!seenSignificant) {
        return negative ? -0.0 : 0.0;
    }
    double value = 0.0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // std::from_chars leaves value unmodified when out of range, so it is chosen here:
        // "1e-400" gives 0, "1e400" infinity.
        value = leadExponent < 0 ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

}  // namespace

double TextValueSaturating(std::u16string_view text) {
    Scanner scan(text);
    if (scan.Peek() == u'&') {
        Scanner look = scan;
        look.Next();
        const char16_t radix = look.Peek();
        if (radix == u'h' || radix == u'H' || radix == u'o' || radix == u'O') {
            look.Next();
            return ReadRadixDigits(look, radix == u'h' || radix == u'H' ? 16 : 8);
        }
        // An "&" without a radix letter does not fall back to decimal: "&12" reads as 0.
        return 0.0;
    }
    return ReadDecimal(scan);
}

std::optional<double> TextValue(std::u16string_view text) {
    const double value = TextValueSaturating(text);
    if (std::isinf(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace tintwick
