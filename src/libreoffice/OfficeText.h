#pragma once

namespace css = ::com::sun::star;

#include <initializer_list>
#include <string>
#include <string_view>

#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

namespace tintwick {

using ::rtl::OUString;

// A UNO sequence of the given items, in their order.
template <class T>
css::uno::Sequence<T> SequenceOf(std::initializer_list<T> items) {
    return css::uno::Sequence<T>(items.begin(), sal_Int32(items.size()));
}

static_assert(sizeof(sal_Unicode) == sizeof(char16_t));

// Texts cross between UNO's strings and the core's UTF-16 strings as they are.
inline std::u16string Utf16(const OUString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.getStr()),
                          std::size_t(text.getLength()));
}

inline std::u16string Utf16(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

inline OUString UnoText(std::u16string_view text) {
    return OUString(reinterpret_cast<const sal_Unicode*>(text.data()), sal_Int32(text.size()));
}

}  // namespace tintwick
