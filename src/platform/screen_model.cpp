#include "platform/screen_model.h"

#include <algorithm>

namespace telvo {
namespace {

// Longest CSI parameter string kept; a longer one is read to its end and
// ignored, so garbage on the line cannot make the model grow.
constexpr std::size_t kMaxParamBytes = 32;
constexpr int kMaxParams = 16;
constexpr int kMaxParamValue = 9999;
// A control string (a window title, say) that runs this long without its
// terminator is abandoned, so a stray ESC ] cannot swallow the rest of a call.
constexpr int kMaxStringLength = 512;

constexpr std::uint8_t kEsc = 0x1B;

// ANSI colour numbers run red, green, yellow, blue; the PC's run blue, green,
// cyan, red. The mapping is its own inverse.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

ScreenModel::ScreenModel() { MarkAllDirty(); }

Attribute ScreenModel::CurrentAttribute() const {
  const int fg = reverse_ ? background_ : foreground_;
  const int bg = reverse_ ? foreground_ : background_;
  return static_cast<Attribute>(fg | (bright_ ? 0x08 : 0) | (bg << 4) |
                                (blink_ ? 0x80 : 0));
}

Cell ScreenModel::At(int row, int col) const {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenColumns) {
    return Cell{};
  }
  return cells_[Index(row, col)];
}

bool ScreenModel::IsDirty(int row, int col) const {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenColumns) {
    return false;
  }
  return dirty_[Index(row, col)];
}

void ScreenModel::ClearDamage() {
  dirty_.reset();
  pending_scrolls_ = 0;
}

void ScreenModel::SetCell(int row, int col, Cell cell) {
  const int i = Index(row, col);
  cells_[i] = cell;
  dirty_[i] = true;
}

void ScreenModel::SetAttribute(Attribute attr) {
  foreground_ = attr & 0x07;
  bright_ = (attr & 0x08) != 0;
  background_ = (attr >> 4) & 0x07;
  blink_ = (attr & 0x80) != 0;
  reverse_ = false;
}

void ScreenModel::MoveCursor(int row, int col) {
  row_ = std::clamp(row, 1, kScreenRows);
  col_ = std::clamp(col, 1, kScreenColumns);
  wrap_pending_ = false;
}

void ScreenModel::PutGlyphs(int row, int col, std::string_view bytes,
                            Attribute attr) {
  if (row < 1 || row > kScreenRows) return;
  int c = col;
  for (char byte : bytes) {
    if (c > kScreenColumns) break;
    if (c >= 1) SetCell(row, c, Cell{static_cast<std::uint8_t>(byte), attr});
    ++c;
  }
  MoveCursor(row, c);
}

void ScreenModel::Write(std::string_view bytes) {
  // The status rows are out of reach of interpreted output: a cursor left
  // there by PutGlyphs or MoveCursor continues on the last work-area row.
  if (row_ > kWorkAreaRows) {
    row_ = kWorkAreaRows;
    wrap_pending_ = false;
  }
  const auto* byte = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto* const end = byte + bytes.size();
  while (byte < end) {
    // Runs of glyphs and of CSI parameters are most of what an ANSI screen
    // holds; they are taken a run at a time, exactly as Step would take
    // them one by one.
    if (state_ == State::kGround && IsGlyph(*byte)) {
      byte = PrintRun(byte, end);
    } else if (state_ == State::kCsi && *byte >= 0x30 && *byte <= 0x3F &&
               params_.size() < kMaxParamBytes) {
      const auto* run = byte;
      const std::size_t room = kMaxParamBytes - params_.size();
      while (run < end && *run >= 0x30 && *run <= 0x3F &&
             static_cast<std::size_t>(run - byte) < room) {
        ++run;
      }
      params_.append(reinterpret_cast<const char*>(byte),
                     static_cast<std::size_t>(run - byte));
      byte = run;
    } else {
      Step(*byte++);
    }
  }
}

bool ScreenModel::IsGlyph(std::uint8_t byte) {
  // The controls that Ground acts on rather than prints.
  if (byte >= 0x20) return true;
  return byte != 0x00 && byte != 0x07 && byte != 0x08 && byte != 0x09 &&
         byte != 0x0A && byte != 0x0C && byte != 0x0D && byte != kEsc;
}

const std::uint8_t* ScreenModel::PrintRun(const std::uint8_t* byte,
                                          const std::uint8_t* end) {
  // Nothing in a run of glyphs changes the colour.
  const Attribute attr = CurrentAttribute();
  for (; byte < end && IsGlyph(*byte); ++byte) {
    if (wrap_pending_) {
      col_ = 1;
      LineFeed();
      wrap_pending_ = false;
    }
    const int i = Index(row_, col_);
    cells_[i] = Cell{*byte, attr};
    dirty_[i] = true;
    if (col_ < kScreenColumns) {
      ++col_;
    } else {
      wrap_pending_ = true;
    }
  }
  return byte;
}

void ScreenModel::Step(std::uint8_t byte) {
  switch (state_) {
    case State::kGround:
      Ground(byte);
      return;

    case State::kEscape:
      if (byte == '[') {
        state_ = State::kCsi;
        params_.clear();
        params_overflow_ = false;
        csi_intermediate_ = false;
      } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' ||
                 byte == '_') {
        state_ = State::kString;
        string_length_ = 0;
      } else if (byte == '7') {
        saved_row_ = row_;
        saved_col_ = col_;
        state_ = State::kGround;
      } else if (byte == '8') {
        MoveCursor(saved_row_, saved_col_);
        state_ = State::kGround;
      } else if (byte == kEsc) {
        // A new sequence starts; the unfinished one is dropped.
      } else if (byte >= 0x20 && byte <= 0x2F) {
        state_ = State::kEscapeIntermediate;
      } else if (byte >= 0x30 && byte <= 0x7E) {
        state_ = State::kGround;
      } else {
        // Not a sequence after all: the byte is output in its own right.
        state_ = State::kGround;
        Ground(byte);
      }
      return;

    case State::kEscapeIntermediate:
      if (byte >= 0x20 && byte <= 0x2F) return;
      state_ = State::kGround;
      if (byte < 0x30 || byte > 0x7E) Ground(byte);
      return;

    case State::kCsi:
      if (byte >= 0x30 && byte <= 0x3F) {
        if (params_.size() < kMaxParamBytes) {
          params_ += static_cast<char>(byte);
        } else {
          params_overflow_ = true;
        }
      } else if (byte >= 0x20 && byte <= 0x2F) {
        csi_intermediate_ = true;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::kGround;
        if (!params_overflow_ && !csi_intermediate_) DispatchCsi(byte);
      } else {
        // A control or a code page 437 letter cuts the sequence short.
        state_ = State::kGround;
        Ground(byte);
      }
      return;

    case State::kString:
      if (byte == 0x07) {
        state_ = State::kGround;
      } else if (byte == kEsc) {
        state_ = State::kStringEscape;
      } else if (++string_length_ > kMaxStringLength) {
        state_ = State::kGround;
      }
      return;

    case State::kStringEscape:
      // ESC \ ends the string; any other ESC starts a new sequence.
      state_ = State::kEscape;
      if (byte == '\\') {
        state_ = State::kGround;
      } else {
        Step(byte);
      }
      return;
  }
}

void ScreenModel::Ground(std::uint8_t byte) {
  switch (byte) {
    case 0x00:  // padding
      return;
    case 0x07:
      ++bells_;
      return;
    case 0x08:
      if (col_ > 1) --col_;
      wrap_pending_ = false;
      return;
    case 0x09:
      col_ = std::min((col_ - 1) / 8 * 8 + 8 + 1, kScreenColumns);
      wrap_pending_ = false;
      return;
    case 0x0A:
      LineFeed();
      wrap_pending_ = false;
      return;
    case 0x0C:
      for (int r = 1; r <= kWorkAreaRows; ++r) Erase(r, 1, kScreenColumns);
      MoveCursor(1, 1);
      return;
    case 0x0D:
      col_ = 1;
      wrap_pending_ = false;
      return;
    case kEsc:
      state_ = State::kEscape;
      return;
    default:
      // Like a PC screen, the other controls show as their glyphs.
      Print(byte);
      return;
  }
}

void ScreenModel::Print(std::uint8_t byte) {
  if (wrap_pending_) {
    col_ = 1;
    LineFeed();
    wrap_pending_ = false;
  }
  SetCell(row_, col_, Cell{byte, CurrentAttribute()});
  if (col_ < kScreenColumns) {
    ++col_;
  } else {
    wrap_pending_ = true;
  }
}

void ScreenModel::LineFeed() {
  if (row_ < kWorkAreaRows) {
    ++row_;
  } else {
    ScrollWorkArea();
  }
}

void ScreenModel::ScrollWorkArea() {
  // Rows 2 to the last of the work area move up one, damage and all; the
  // status rows below stay. Whole rows are contiguous in both arrays.
  std::copy(cells_ + Index(2, 1), cells_ + Index(kWorkAreaRows + 1, 1),
            cells_ + Index(1, 1));
  static const Damage kMovedRows = [] {
    Damage rows;
    for (int i = 0; i < Index(kWorkAreaRows, 1); ++i) rows.set(i);
    return rows;
  }();
  dirty_ = ((dirty_ >> kScreenColumns) & kMovedRows) | (dirty_ & ~kMovedRows);
  // A terminal fills the new row in a colour of its own choosing, so the
  // renderer has to draw it.
  for (int c = 1; c <= kScreenColumns; ++c) {
    SetCell(kWorkAreaRows, c, Cell{' ', CurrentAttribute()});
  }
  pending_scrolls_ = std::min(pending_scrolls_ + 1, kWorkAreaRows);
}

void ScreenModel::Erase(int row, int from_col, int to_col) {
  const Cell blank{' ', CurrentAttribute()};
  for (int c = from_col; c <= to_col; ++c) SetCell(row, c, blank);
}

void ScreenModel::DispatchCsi(std::uint8_t final_byte) {
  // Private sequences (ESC [ ? 25 l and friends) and queries change nothing.
  if (!params_.empty() && params_[0] >= 0x3C) return;

  int params[kMaxParams];
  int count = 0;
  int value = -1;  // -1: the parameter was left out
  for (char c : params_) {
    if (c == ';') {
      if (count < kMaxParams) params[count++] = value;
      value = -1;
    } else if (c >= '0' && c <= '9') {
      value =
          std::min((value < 0 ? 0 : value) * 10 + (c - '0'), kMaxParamValue);
    } else {
      return;  // sub-parameters and the like: not ours
    }
  }
  if ((!params_.empty() || final_byte == 'm') && count < kMaxParams) {
    params[count++] = value;
  }
  // A missing or zero count or coordinate means 1.
  auto at_least_one = [&](int i) {
    return i < count && params[i] > 0 ? params[i] : 1;
  };
  auto mode = [&](int i) { return i < count && params[i] > 0 ? params[i] : 0; };

  switch (final_byte) {
    case 'H':
    case 'f':
      row_ = std::min(at_least_one(0), kWorkAreaRows);
      col_ = std::min(at_least_one(1), kScreenColumns);
      wrap_pending_ = false;
      return;
    case 'A':
      row_ = std::max(row_ - at_least_one(0), 1);
      wrap_pending_ = false;
      return;
    case 'B':
      row_ = std::min(row_ + at_least_one(0), kWorkAreaRows);
      wrap_pending_ = false;
      return;
    case 'C':
      col_ = std::min(col_ + at_least_one(0), kScreenColumns);
      wrap_pending_ = false;
      return;
    case 'D':
      col_ = std::max(col_ - at_least_one(0), 1);
      wrap_pending_ = false;
      return;
    case 'J':
      switch (mode(0)) {
        case 0:
          Erase(row_, col_, kScreenColumns);
          for (int r = row_ + 1; r <= kWorkAreaRows; ++r) {
            Erase(r, 1, kScreenColumns);
          }
          return;
        case 1:
          for (int r = 1; r < row_; ++r) Erase(r, 1, kScreenColumns);
          Erase(row_, 1, col_);
          return;
        case 2:
          for (int r = 1; r <= kWorkAreaRows; ++r) Erase(r, 1, kScreenColumns);
          MoveCursor(1, 1);
          return;
      }
      return;
    case 'K':
      switch (mode(0)) {
        case 0:
          Erase(row_, col_, kScreenColumns);
          return;
        case 1:
          Erase(row_, 1, col_);
          return;
        case 2:
          Erase(row_, 1, kScreenColumns);
          return;
      }
      return;
    case 'm':
      SelectGraphicRendition(params, count);
      return;
    case 's':
      saved_row_ = row_;
      saved_col_ = col_;
      return;
    case 'u':
      MoveCursor(saved_row_, saved_col_);
      return;
    default:
      return;  // 'n' (a query) and everything else
  }
}

void ScreenModel::SelectGraphicRendition(const int* params, int count) {
  for (int i = 0; i < count; ++i) {
    const int p = params[i] < 0 ? 0 : params[i];
    if (p == 0) {
      foreground_ = 7;
      background_ = 0;
      bright_ = blink_ = reverse_ = false;
    } else if (p == 1) {
      bright_ = true;
    } else if (p == 5) {
      blink_ = true;
    } else if (p == 7) {
      reverse_ = true;
    } else if (p == 22) {
      bright_ = false;
    } else if (p == 25) {
      blink_ = false;
    } else if (p == 27) {
      reverse_ = false;
    } else if (p >= 30 && p <= 37) {
      foreground_ = kAnsiToPc[p - 30];
    } else if (p == 39) {
      foreground_ = 7;
    } else if (p >= 40 && p <= 47) {
      background_ = kAnsiToPc[p - 40];
    } else if (p == 49) {
      background_ = 0;
    }
  }
}

}  // namespace telvo
