// calcrc_hs1: the table-driven calculator.  Its 256-entry tables are set up at the start of each crc16()/crc32()
// and freed at its end, so no table outlives a computation and none is shared.
//
// While the table in use is the one this class's own build operation set up, the result of every lookup is
// known in advance, and the computation goes through the fastest engine of the processor (crc/crc_engine.h),
// which keeps its own constants.  Any other table (a derived class may fill its own, even for another
// generator) is honoured entry by entry.
#pragma once

#include <cstdint>

#include "crc/calcrc1.h"

namespace brodix1d {

class calcrc_hs1 : public calcrc1 {
public:
    // Tables of the computation in progress, or null: 256 entries each, entry i the register after feeding byte
    // i into a zero register.
    std::uint16_t *table16;
    std::uint32_t *table32;

    calcrc_hs1() noexcept;

    // Overrides and additions, in slot order.  The tables are freed by free_table16/free_table32; a table that
    // a direct caller built and never freed is released with the object.
    ~calcrc_hs1() override;
    // Table-driven over table16/table32, which must have been built for a type of the same bit order (0 and 1
    // share one table, 2 and 3 the other).  The type must be 0..3: any other computes nothing and returns init.
    std::uint16_t buf_crc16(buf_desc *buf, std::uint16_t init, std::int32_t crc_kind) noexcept override;
    std::uint32_t buf_crc32(buf_desc *buf, std::uint32_t init, std::int32_t crc_kind) noexcept override;
    // Builds the table, computes as calcrc1 does, frees the table.  When the table cannot be built, `status` is
    // -1902 and nothing is computed (the initial value is returned).
    std::uint16_t crc16() noexcept override;
    std::uint32_t crc32() noexcept override;
    // Allocate and fill the table for the bit order of the type (0 and 1 most significant bit first, any other
    // least significant bit first): 0, or -1 with `status` -1902.
    virtual std::int32_t build_table16(std::int32_t crc_kind) noexcept;
    virtual std::int32_t build_table32(std::int32_t crc_kind) noexcept;
    virtual void free_table16() noexcept;
    virtual void free_table32() noexcept;

private:
    // The tables that build_table16/build_table32 of this class set up last (null once freed), and their bit
    // order: while table16/table32 is that table, the engine computes what the table would.
    const std::uint16_t *own16_ = nullptr;
    const std::uint32_t *own32_ = nullptr;
    bool own16_msb_ = false;
    bool own32_msb_ = false;
};

}  // namespace brodix1d
