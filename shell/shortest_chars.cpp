// The shortest text of a single, as std::to_chars(float) writes it, at a few nanoseconds a
// value: a sized point writes ten results, and the library's general conversion cost more than
// the rest of the row. The digits are found as Ryu finds them (Ulf Adams, 2018): the interval
// of decimals that read back to the single is scaled by a power of five held in 64 bits, and
// digits are taken off while both ends of the interval still differ; then the fixed or the
// scientific form, whichever is shorter (fixed on a tie), exactly as the library chooses, a
// whole number in fixed form written as its exact value, as the library writes it.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "shell/table.h"

namespace table {

namespace {

__extension__ typedef unsigned __int128 u128;

constexpr int kPow5InvBits = 59;
constexpr int kPow5Bits = 61;

// ceil(log2(5^e)) for 0 < e < 3529, and 1 for e = 0.
constexpr int pow5bits(int e) { return static_cast<int>((static_cast<std::uint32_t>(e) * 1217359) >> 19) + 1; }
// floor(log10(2^e)) and floor(log10(5^e)) for 0 <= e < 1650.
constexpr std::uint32_t log10_pow2(int e) { return (static_cast<std::uint32_t>(e) * 78913) >> 18; }
constexpr std::uint32_t log10_pow5(int e) { return (static_cast<std::uint32_t>(e) * 732923) >> 20; }

constexpr u128 pow5(int i) {
  u128 p = 1;
  for (int k = 0; k < i; ++k) p *= 5;
  return p;
}

// 5^i in its leading 61 bits, for the singles below one (i up to 46).
struct Pow5Table {
  std::uint64_t v[47];
  constexpr Pow5Table() : v{} {
    for (int i = 0; i < 47; ++i) {
      const int shift = pow5bits(i) - kPow5Bits;
      const u128 p = pow5(i);
      v[i] = static_cast<std::uint64_t>(shift >= 0 ? p >> shift : p << -shift);
    }
  }
};

// 2^(pow5bits(i) - 1 + 59) / 5^i rounded up, for the singles from one upwards (i up to 30); the
// dividend passes 128 bits, so it is divided a bit at a time.
struct Pow5InvTable {
  std::uint64_t v[31];
  constexpr Pow5InvTable() : v{} {
    for (int i = 0; i < 31; ++i) {
      const u128 d = pow5(i);
      const int j = pow5bits(i) - 1 + kPow5InvBits;
      u128 r = 0, q = 0;
      for (int bit = j; bit >= 0; --bit) {
        r = (r << 1) | (bit == j ? 1 : 0);
        q <<= 1;
        if (r >= d) {
          r -= d;
          q |= 1;
        }
      }
      v[i] = static_cast<std::uint64_t>(q) + 1;
    }
  }
};

constexpr Pow5Table kPow5;
constexpr Pow5InvTable kPow5Inv;

std::uint32_t mul_shift(std::uint32_t m, std::uint64_t factor, int shift) {
  return static_cast<std::uint32_t>((static_cast<u128>(m) * factor) >> shift);
}

bool multiple_of_pow5(std::uint32_t value, std::uint32_t p) {
  std::uint32_t count = 0;
  while (value % 5 == 0) {
    value /= 5;
    ++count;
  }
  return count >= p;
}

bool multiple_of_pow2(std::uint32_t value, std::uint32_t p) {
  return (value & ((std::uint32_t{1} << p) - 1)) == 0;
}

// The shortest decimal digits*10^exponent that reads back to the finite nonzero single of
// these fields, and of those the nearest.
void shortest_decimal(std::uint32_t mantissa, std::uint32_t biased, std::uint32_t* digits,
                      int* exponent) {
  int e2;
  std::uint32_t m2;
  if (biased == 0) {
    e2 = 1 - 127 - 23 - 2;
    m2 = mantissa;
  } else {
    e2 = static_cast<int>(biased) - 127 - 23 - 2;
    m2 = (std::uint32_t{1} << 23) | mantissa;
  }
  const bool accept_bounds = (m2 & 1) == 0;  // a tie reads back to the even mantissa
  const std::uint32_t mv = 4 * m2;
  const std::uint32_t mp = 4 * m2 + 2;
  const std::uint32_t mm_shift = mantissa != 0 || biased <= 1;  // the gap below is half as wide
  const std::uint32_t mm = 4 * m2 - 1 - mm_shift;

  std::uint32_t vr, vp, vm;
  int e10;
  bool vm_trailing_zeros = false, vr_trailing_zeros = false;
  std::uint32_t last_removed = 0;
  if (e2 >= 0) {
    const std::uint32_t q = log10_pow2(e2);
    e10 = static_cast<int>(q);
    const int k = kPow5InvBits + pow5bits(static_cast<int>(q)) - 1;
    const int i = -e2 + static_cast<int>(q) + k;
    vr = mul_shift(mv, kPow5Inv.v[q], i);
    vp = mul_shift(mp, kPow5Inv.v[q], i);
    vm = mul_shift(mm, kPow5Inv.v[q], i);
    if (q != 0 && (vp - 1) / 10 <= vm / 10) {
      const int l = kPow5InvBits + pow5bits(static_cast<int>(q - 1)) - 1;
      last_removed = mul_shift(mv, kPow5Inv.v[q - 1], -e2 + static_cast<int>(q) - 1 + l) % 10;
    }
    if (q <= 9) {
      if (mv % 5 == 0)
        vr_trailing_zeros = multiple_of_pow5(mv, q);
      else if (accept_bounds)
        vm_trailing_zeros = multiple_of_pow5(mm, q);
      else
        vp -= multiple_of_pow5(mp, q);
    }
  } else {
    const std::uint32_t q = log10_pow5(-e2);
    e10 = static_cast<int>(q) + e2;
    const int i = -e2 - static_cast<int>(q);
    const int k = pow5bits(i) - kPow5Bits;
    int j = static_cast<int>(q) - k;
    vr = mul_shift(mv, kPow5.v[i], j);
    vp = mul_shift(mp, kPow5.v[i], j);
    vm = mul_shift(mm, kPow5.v[i], j);
    if (q != 0 && (vp - 1) / 10 <= vm / 10) {
      j = static_cast<int>(q) - 1 - (pow5bits(i + 1) - kPow5Bits);
      last_removed = mul_shift(mv, kPow5.v[i + 1], j) % 10;
    }
    if (q <= 1) {
      vr_trailing_zeros = true;
      if (accept_bounds)
        vm_trailing_zeros = mm_shift == 1;
      else
        --vp;
    } else if (q < 31) {
      vr_trailing_zeros = multiple_of_pow2(mv, q - 1);
    }
  }

  int removed = 0;
  std::uint32_t output;
  if (vm_trailing_zeros || vr_trailing_zeros) {
    // The rare case: an end of the interval may be a decimal itself.
    while (vp / 10 > vm / 10) {
      vm_trailing_zeros &= vm % 10 == 0;
      vr_trailing_zeros &= last_removed == 0;
      last_removed = vr % 10;
      vr /= 10;
      vp /= 10;
      vm /= 10;
      ++removed;
    }
    if (vm_trailing_zeros) {
      while (vm % 10 == 0) {
        vr_trailing_zeros &= last_removed == 0;
        last_removed = vr % 10;
        vr /= 10;
        vp /= 10;
        vm /= 10;
        ++removed;
      }
    }
    if (vr_trailing_zeros && last_removed == 5 && vr % 2 == 0) last_removed = 4;  // to even
    output = vr + ((vr == vm && (!accept_bounds || !vm_trailing_zeros)) || last_removed >= 5);
  } else {
    while (vp / 10 > vm / 10) {
      last_removed = vr % 10;
      vr /= 10;
      vp /= 10;
      vm /= 10;
      ++removed;
    }
    output = vr + (vr == vm || last_removed >= 5);
  }
  *digits = output;
  *exponent = e10 + removed;
}

int decimal_length(std::uint32_t v) {
  int n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The `n` digits of v at out.
void write_digits(std::uint32_t v, int n, char* out) {
  char* p = out + n;
  while (v >= 100) {
    const std::uint32_t pair = (v % 100) * 2;
    v /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + pair, 2);
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + v * 2, 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
}

}  // namespace

std::size_t shortest_chars(float value, char* out) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = bits >> 31;
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  const std::uint32_t mantissa = bits & 0x7FFFFF;
  char* p = out;
  if (biased == 0xFF) {
    const char* t = mantissa != 0 ? (negative ? "-nan" : "nan") : (negative ? "-inf" : "inf");
    const std::size_t n = std::strlen(t);
    std::memcpy(out, t, n);
    return n;
  }
  if (negative) *p++ = '-';
  if (biased == 0 && mantissa == 0) {
    *p++ = '0';
    return static_cast<std::size_t>(p - out);
  }
  std::uint32_t digits;
  int exponent;
  shortest_decimal(mantissa, biased, &digits, &exponent);
  const int n = decimal_length(digits);
  const int sci_exponent = exponent + n - 1;
  const int abs_sci = sci_exponent < 0 ? -sci_exponent : sci_exponent;
  const int sci_length = n + (n > 1 ? 1 : 0) + 2 + (abs_sci >= 100 ? 3 : 2);
  int fixed_length;
  if (exponent >= 0)
    fixed_length = n + exponent;  // the digits, then zeros
  else if (sci_exponent >= 0)
    fixed_length = n + 1;  // a point among the digits
  else
    fixed_length = n + 1 - sci_exponent;  // "0.", zeros, the digits

  if (fixed_length <= sci_length) {
    if (exponent >= 0) {
      // A whole number, written as its exact value ("%.0f"), which has as many digits as the
      // shortest digits and their zeros but need not end in those zeros: 1536234356736, not
      // 1536234400000.
      std::uint64_t whole = static_cast<std::uint64_t>(negative ? -value : value);
      for (char* d = p + fixed_length; d != p; whole /= 10) *--d = static_cast<char>('0' + whole % 10);
    } else if (sci_exponent >= 0) {
      const int whole = sci_exponent + 1;
      // The digits one place to the right from the point on: write all, then open the gap.
      write_digits(digits, n, p);
      std::memmove(p + whole + 1, p + whole, static_cast<std::size_t>(n - whole));
      p[whole] = '.';
    } else {
      const int zeros = -sci_exponent - 1;
      p[0] = '0';
      p[1] = '.';
      std::memset(p + 2, '0', static_cast<std::size_t>(zeros));
      write_digits(digits, n, p + 2 + zeros);
    }
    return static_cast<std::size_t>(p - out) + static_cast<std::size_t>(fixed_length);
  }
  // d.ddde+XX
  write_digits(digits, n, p + 1);
  p[0] = p[1];
  char* q = p + 1;
  if (n > 1) {
    *q = '.';
    q += n;
  }
  *q++ = 'e';
  *q++ = sci_exponent < 0 ? '-' : '+';
  if (abs_sci >= 100) {
    *q++ = static_cast<char>('0' + abs_sci / 100);
    std::memcpy(q, kDigitPairs + (abs_sci % 100) * 2, 2);
  } else {
    std::memcpy(q, kDigitPairs + abs_sci * 2, 2);
  }
  q += 2;
  return static_cast<std::size_t>(q - out);
}

}  // namespace table
