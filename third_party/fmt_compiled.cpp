// fmt compiled once, from Debian's headers, into the programs on every
// platform (Debian's shared libfmt changes its name between releases).
// Header-only, every file that formats would
// compile fmt's implementation again (about 5 s a file with mingw-w64 at
// -O2). The templates below are the ones the headers declare and leave to
// the compiled library: those named `extern template` in format.h and
// those defined only in format-inl.h. fmt 10 (Debian 13) also names
// detail::vformat_to<char> `extern template`; fmt 9 takes the same
// instantiation here without needing it.
#include <fmt/format-inl.h>

#include <locale>

FMT_BEGIN_NAMESPACE
namespace detail {

template FMT_API auto dragonbox::to_decimal(float x) noexcept -> dragonbox::decimal_fp<float>;
template FMT_API auto dragonbox::to_decimal(double x) noexcept -> dragonbox::decimal_fp<double>;

template FMT_API locale_ref::locale_ref(const std::locale& loc);
template FMT_API auto locale_ref::get<std::locale>() const -> std::locale;

template FMT_API auto thousands_sep_impl(locale_ref) -> thousands_sep_result<char>;
template FMT_API auto decimal_point_impl(locale_ref) -> char;
template FMT_API auto thousands_sep_impl(locale_ref) -> thousands_sep_result<wchar_t>;
template FMT_API auto decimal_point_impl(locale_ref) -> wchar_t;

// format_args is the third parameter's type for char in fmt 9 and fmt 10
// alike (fmt 10 spells it vformat_args<char>::type).
template FMT_API void vformat_to<char>(buffer<char>&, string_view, format_args, locale_ref);

}  // namespace detail
FMT_END_NAMESPACE
