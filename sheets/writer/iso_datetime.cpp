#include "sheets/writer/iso_datetime.hpp"

#include <optional>

namespace ondrel::sheets::writer {

namespace {

class Cursor {
public:
    explicit Cursor(std::string_view t) : t_(t) {}
    bool done() const { return i_ == t_.size(); }
    bool take(char c) {
        if (i_ < t_.size() && t_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    char peek() const { return i_ < t_.size() ? t_[i_] : '\0'; }
    // Exactly `n` digits.
    std::optional<int> digits(std::size_t n) {
        if (t_.size() - i_ < n) return std::nullopt;
        int v = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const char c = t_[i_ + k];
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        i_ += n;
        return v;
    }
    // Digits of a fraction after the point, as a value below 1.
    std::optional<double> fraction() {
        const std::size_t start = i_;
        double v = 0;
        double scale = 0.1;
        for (; i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9'; ++i_, scale /= 10) v += (t_[i_] - '0') * scale;
        if (i_ == start) return std::nullopt;
        return v;
    }

private:
    std::string_view t_;
    std::size_t i_ = 0;
};

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

std::unexpected<std::string> bad(std::string_view why) { return std::unexpected(std::string(why)); }

}  // namespace

std::expected<CivilDateTime, std::string> parse_iso_datetime(std::string_view text) {
    Cursor c(text);
    CivilDateTime out;
    const auto y = c.digits(4);
    if (!y || !c.take('-')) return bad("data fora do formato AAAA-MM-DD");
    const auto mo = c.digits(2);
    if (!mo || !c.take('-')) return bad("data fora do formato AAAA-MM-DD");
    const auto d = c.digits(2);
    if (!d) return bad("data fora do formato AAAA-MM-DD");
    if (*y < 1900) return bad("ano anterior a 1900");
    if (*mo < 1 || *mo > 12) return bad("mês fora de 1 a 12");
    if (*d < 1 || *d > days_in_month(*y, *mo)) return bad("dia inexistente no mês");
    out.year = *y;
    out.month = *mo;
    out.day = *d;
    if (c.done()) return out;
    if (!c.take('T') && !c.take(' ')) return bad("separador de hora inválido");
    const auto h = c.digits(2);
    if (!h || !c.take(':')) return bad("hora fora do formato HH:MM");
    const auto mi = c.digits(2);
    if (!mi) return bad("hora fora do formato HH:MM");
    if (*h > 23 || *mi > 59) return bad("hora inexistente");
    out.hour = *h;
    out.minute = *mi;
    if (c.take(':')) {
        const auto s = c.digits(2);
        if (!s || *s > 59) return bad("segundos inválidos");
        out.second = *s;
        if (c.peek() == '.' || c.peek() == ',') {
            c.take(c.peek());
            const auto f = c.fraction();
            if (!f) return bad("fração de segundo inválida");
            out.second += *f;
        }
    }
    if (c.take('Z')) return c.done() ? std::expected<CivilDateTime, std::string>(out) : bad("texto após o fuso");
    if (c.take('+') || c.take('-')) {
        const auto oh = c.digits(2);
        if (!oh || *oh > 23) return bad("fuso inválido");
        c.take(':');
        const auto om = c.digits(2);
        if (!om || *om > 59) return bad("fuso inválido");
    }
    if (!c.done()) return bad("texto a mais após a data");
    return out;
}

}  // namespace ondrel::sheets::writer
