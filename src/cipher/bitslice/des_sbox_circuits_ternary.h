// Gate-level circuits of the eight DES S-boxes, written by scripts/gen/des_sbox_circuits.py, which found
// them and checked each against the S-box table for all 64 inputs; do not edit.
// One gate kind: ternary<F>(a, b, c), any function F of three inputs, the result for input bits a, b, c
// being bit a << 2 | b << 1 | c of F (the order of the vector instruction's truth table).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output bits are XORed into o1..o4, o1 the
// first (most significant) bit of the box's value.  No table and no branch: the same gates run for every
// input.
#pragma once

namespace brodix1d::des_circuit_ternary {

// S1: 38 gates.
template <typename V>
inline void s1(const V &a1, const V &a2, const V &a3, const V &a4, const V &a5, const V &a6, V &o1, V &o2, V &o3,
               V &o4) noexcept {
    const V t0 = ternary<0x70>(a1, a3, a6);
    const V t1 = ternary<0xB1>(a3, a4, a6);
    const V t2 = ternary<0xCA>(a1, t0, t1);
    const V t3 = ternary<0x78>(a3, a4, a6);
    const V t4 = ternary<0x98>(a6, t2, t3);
    const V t5 = ternary<0xE1>(a3, a4, a6);
    const V t6 = ternary<0x96>(a3, a4, a6);
    const V t7 = ternary<0xCA>(a1, t5, t6);
    const V t8 = ternary<0x65>(a3, t7, t4);
    const V t9 = ternary<0x56>(a1, a6, t5);
    const V t10 = ternary<0x86>(a4, t9, t8);
    const V t11 = ternary<0x46>(a3, a4, a6);
    const V t12 = ternary<0x53>(a1, t3, t11);
    const V t13 = ternary<0x93>(a6, t12, t10);
    const V t14 = ternary<0x40>(a1, t6, t3);
    const V t15 = ternary<0x92>(a3, a4, a6);
    const V t16 = ternary<0xC9>(a3, t15, t14);
    const V t17 = ternary<0xCA>(a2, t16, t13);
    const V t18 = ternary<0x06>(a1, a6, t1);
    const V t19 = ternary<0x1D>(a1, t5, t18);
    const V t20 = ternary<0xCA>(a2, t10, t19);
    const V t21 = ternary<0xCA>(a5, t17, t20);
    o1 = o1 ^ t21;
    const V t22 = ternary<0x93>(a6, t9, t8);
    const V t23 = ternary<0xCA>(a2, t22, t8);
    const V t24 = ternary<0xC1>(a6, t4, t18);
    const V t25 = ternary<0xCA>(a1, t15, t18);
    const V t26 = ternary<0xCA>(a2, t24, t25);
    const V t27 = ternary<0xCA>(a5, t26, t23);
    o2 = o2 ^ t27;
    const V t28 = ternary<0xCA>(a2, t9, t4);
    const V t29 = ternary<0x0B>(a1, t6, t3);
    const V t30 = ternary<0xCA>(a1, t11, t29);
    const V t31 = ternary<0xCA>(a2, t12, t30);
    const V t32 = ternary<0xCA>(a5, t28, t31);
    o3 = o3 ^ t32;
    const V t33 = ternary<0xCA>(a1, t14, t3);
    const V t34 = ternary<0xCA>(a2, t33, t7);
    const V t35 = ternary<0xCA>(a1, t15, a4);
    const V t36 = ternary<0xCA>(a2, t2, t35);
    const V t37 = ternary<0xCA>(a5, t34, t36);
    o4 = o4 ^ t37;
}

// S2: 38 gates.
template <typename V>
inline void s2(const V &a1, const V &a2, const V &a3, const V &a4, const V &a5, const V &a6, V &o1, V &o2, V &o3,
               V &o4) noexcept {
    const V t0 = ternary<0x69>(a1, a3, a6);
    const V t1 = ternary<0x60>(a1, a4, t0);
    const V t2 = ternary<0x93>(a3, a4, a6);
    const V t3 = ternary<0xCA>(a1, t1, t2);
    const V t4 = ternary<0x65>(a1, t0, t2);
    const V t5 = ternary<0xCA>(a5, t4, t3);
    const V t6 = ternary<0x09>(a1, a4, t0);
    const V t7 = ternary<0x27>(a3, a4, a6);
    const V t8 = ternary<0xCA>(a1, t7, t6);
    const V t9 = ternary<0xCA>(a5, t8, t0);
    const V t10 = ternary<0xCA>(a2, t5, t9);
    o1 = o1 ^ t10;
    const V t11 = ternary<0x69>(a1, a6, t7);
    const V t12 = ternary<0x04>(a1, t0, t11);
    const V t13 = ternary<0x6E>(a3, a4, a6);
    const V t14 = ternary<0xCA>(a1, t13, t12);
    const V t15 = ternary<0xCA>(a5, t14, t11);
    const V t16 = ternary<0x96>(a1, a6, t2);
    const V t17 = ternary<0x1D>(a1, a4, t16);
    const V t18 = ternary<0xCA>(a5, t17, t16);
    const V t19 = ternary<0xCA>(a2, t15, t18);
    o2 = o2 ^ t19;
    const V t20 = ternary<0x06>(a1, t16, t12);
    const V t21 = ternary<0x10>(a1, a2, t0);
    const V t22 = ternary<0xCA>(a1, t21, t20);
    const V t23 = ternary<0x0B>(a1, a4, t11);
    const V t24 = ternary<0x60>(a1, a3, a4);
    const V t25 = ternary<0xCA>(a1, t24, t23);
    const V t26 = ternary<0xCA>(a5, t22, t25);
    const V t27 = ternary<0x9C>(a3, t16, t14);
    const V t28 = ternary<0xD8>(a4, t0, t13);
    const V t29 = ternary<0xCA>(a5, t27, t28);
    const V t30 = ternary<0xCA>(a2, t29, t26);
    o3 = o3 ^ t30;
    const V t31 = ternary<0x89>(t6, t2, t23);
    const V t32 = ternary<0x66>(a1, a3, t3);
    const V t33 = ternary<0xCA>(a5, t31, t32);
    const V t34 = ternary<0xE1>(t0, t3, t24);
    const V t35 = ternary<0xC9>(a1, a3, a6);
    const V t36 = ternary<0xCA>(a5, t35, t34);
    const V t37 = ternary<0xCA>(a2, t36, t33);
    o4 = o4 ^ t37;
}

// S3: 38 gates.
template <typename V>
inline void s3(const V &a1, const V &a2, const V &a3, const V &a4, const V &a5, const V &a6, V &o1, V &o2, V &o3,
               V &o4) noexcept {
    const V t0 = ternary<0xD9>(a3, a5, a6);
    const V t1 = ternary<0x10>(a1, a2, t0);
    const V t2 = ternary<0x9D>(a3, a5, a6);
    const V t3 = ternary<0xCA>(a1, t1, t2);
    const V t4 = ternary<0x01>(a1, a3, a5);
    const V t5 = ternary<0xCA>(a1, t0, t4);
    const V t6 = ternary<0xCA>(a4, t3, t5);
    const V t7 = ternary<0x69>(a3, a5, a6);
    const V t8 = ternary<0xBC>(a3, a5, a6);
    const V t9 = ternary<0xCA>(a1, t7, t8);
    const V t10 = ternary<0x48>(a1, a2, t7);
    const V t11 = ternary<0xCA>(a4, t10, t9);
    const V t12 = ternary<0xCA>(a2, t11, t6);
    o1 = o1 ^ t12;
    const V t13 = ternary<0x49>(a5, t9, t10);
    const V t14 = ternary<0x59>(t0, t3, t13);
    const V t15 = ternary<0x69>(a1, t0, t8);
    const V t16 = ternary<0xCA>(a4, t14, t15);
    const V t17 = ternary<0x11>(a1, t4, t15);
    const V t18 = ternary<0x97>(a1, a3, t0);
    const V t19 = ternary<0xCA>(a4, t18, t17);
    const V t20 = ternary<0xCA>(a2, t19, t16);
    o2 = o2 ^ t20;
    const V t21 = ternary<0x8D>(t5, t7, t13);
    const V t22 = ternary<0xD0>(t8, t14, t21);
    const V t23 = ternary<0xCA>(a4, t22, t21);
    const V t24 = ternary<0x06>(a1, t4, t7);
    const V t25 = ternary<0x90>(a1, a3, a5);
    const V t26 = ternary<0xCA>(a1, t25, t24);
    const V t27 = ternary<0x96>(a3, t26, t13);
    const V t28 = ternary<0xC2>(a1, t7, t15);
    const V t29 = ternary<0xCA>(a4, t27, t28);
    const V t30 = ternary<0xCA>(a2, t29, t23);
    o3 = o3 ^ t30;
    const V t31 = ternary<0xD4>(a1, t2, t26);
    const V t32 = ternary<0xCA>(a4, t13, t31);
    const V t33 = ternary<0x09>(a1, a5, t24);
    const V t34 = ternary<0x10>(a1, a2, t7);
    const V t35 = ternary<0xCA>(a1, t34, t33);
    const V t36 = ternary<0xCA>(a4, t35, t26);
    const V t37 = ternary<0xCA>(a2, t32, t36);
    o4 = o4 ^ t37;
}

// S4: 26 gates.
template <typename V>
inline void s4(const V &a1, const V &a2, const V &a3, const V &a4, const V &a5, const V &a6, V &o1, V &o2, V &o3,
               V &o4) noexcept {
    const V t0 = ternary<0x90>(a1, a4, a5);
    const V t1 = ternary<0xE8>(a3, a4, a5);
    const V t2 = ternary<0xCA>(a1, t0, t1);
    const V t3 = ternary<0xD2>(a3, a4, a5);
    const V t4 = ternary<0x27>(a3, a4, a5);
    const V t5 = ternary<0xCA>(a1, t3, t4);
    const V t6 = ternary<0xCA>(a2, t2, t5);
    const V t7 = ternary<0x49>(a3, a4, a5);
    const V t8 = ternary<0xB4>(a3, a4, a5);
    const V t9 = ternary<0xCA>(a1, t7, t8);
    const V t10 = ternary<0xB5>(a3, a4, a5);
    const V t11 = ternary<0xC6>(a3, a4, a5);
    const V t12 = ternary<0xCA>(a1, t10, t11);
    const V t13 = ternary<0xCA>(a2, t9, t12);
    const V t14 = ternary<0xCA>(a6, t6, t13);
    o1 = o1 ^ t14;
    const V t15 = ternary<0x3A>(a6, t13, t6);
    o2 = o2 ^ t15;
    const V t16 = ternary<0x63>(a3, a4, a5);
    const V t17 = ternary<0xAD>(a3, a4, a5);
    const V t18 = ternary<0xCA>(a1, t16, t17);
    const V t19 = ternary<0xD6>(t1, t16, t18);
    const V t20 = ternary<0x9C>(a1, t9, t17);
    const V t21 = ternary<0xCA>(a2, t19, t20);
    const V t22 = ternary<0x56>(a1, t10, t5);
    const V t23 = ternary<0xCA>(a2, t22, t18);
    const V t24 = ternary<0xCA>(a6, t21, t23);
    o3 = o3 ^ t24;
    const V t25 = ternary<0xC5>(a6, t23, t21);
    o4 = o4 ^ t25;
}

// S5: 38 gates.
template <typename V>
inline void s5(const V &a1, const V &a2, const V &a3, const V &a4, const V &a5, const V &a6, V &o1, V &o2, V &o3,
               V &o4) noexcept {
    const V t0 = ternary<0x71>(a2, a3, a6);
    const V t1 = ternary<0x6E>(a2, a3, a6);
    const V t2 = ternary<0xCA>(a1, t0, t1);
    const V t3 = ternary<0x69>(a2, a3, a6);
    const V t4 = ternary<0x50>(a1, a2, t3);
    const V t5 = ternary<0xCA>(a1, t4, t3);
    const V t6 = ternary<0x4D>(a2, t2, t5);
    const V t7 = ternary<0x53>(a6, t5, t6);
    const V t8 = ternary<0x10>(a1, a3, t3);
    const V t9 = ternary<0xAC>(a2, a3, a6);
    const V t10 = ternary<0x0E>(a1, a3, t9);
    const V t11 = ternary<0xCA>(a1, t8, t10);
    const V t12 = ternary<0x1B>(t3, t7, t11);
    const V t13 = ternary<0x20>(a1, a2, a3);
    const V t14 = ternary<0x76>(a2, a3, a6);
    const V t15 = ternary<0xCA>(a1, t13, t14);
    const V t16 = ternary<0xC5>(t5, t15, t10);
    const V t17 = ternary<0xCA>(a4, t16, t12);
    const V t18 = ternary<0x95>(a1, a3, t3);
    const V t19 = ternary<0x19>(a2, a3, a6);
    const V t20 = ternary<0x1A>(a3, t19, t18);
    const V t21 = ternary<0xCA>(a4, t11, t20);
    const V t22 = ternary<0xCA>(a5, t17, t21);
    o1 = o1 ^ t22;
    const V t23 = ternary<0xCA>(a4, t5, t2);
    const V t24 = ternary<0xCA>(a1, t9, t19);
    const V t25 = ternary<0xCA>(a4, t18, t24);
    const V t26 = ternary<0xCA>(a5, t25, t23);
    o2 = o2 ^ t26;
    const V t27 = ternary<0x95>(t0, t5, t19);
    const V t28 = ternary<0xCA>(a4, t15, t27);
    const V t29 = ternary<0xCA>(a4, t7, t6);
    const V t30 = ternary<0xCA>(a5, t29, t28);
    o3 = o3 ^ t30;
    const V t31 = ternary<0x6A>(a3, t19, t11);
    const V t32 = ternary<0x5C>(t1, t18, t31);
    const V t33 = ternary<0x97>(t15, t7, t32);
    const V t34 = ternary<0xCA>(a4, t33, t32);
    const V t35 = ternary<0x65>(a3, a6, t12);
    const V t36 = ternary<0xCA>(a4, t35, t31);
    const V t37 = ternary<0xCA>(a5, t34, t36);
    o4 = o4 ^ t37;
}

// S6: 35 gates.
template <typename V>
inline void s6(const V &a1, const V &a2, const V &a3, const V &a4, const V &a5, const V &a6, V &o1, V &o2, V &o3,
               V &o4) noexcept {
    const V t0 = ternary<0x60>(a1, a2, a6);
    const V t1 = ternary<0x09>(a1, a2, a5);
    const V t2 = ternary<0xCA>(a1, t0, t1);
    const V t3 = ternary<0x51>(a2, a6, t2);
    const V t4 = ternary<0x60>(a1, a5, t0);
    const V t5 = ternary<0x7A>(a2, a5, a6);
    const V t6 = ternary<0x6A>(a6, t5, t4);
    const V t7 = ternary<0x39>(a2, a5, a6);
    const V t8 = ternary<0xCA>(a1, t7, a5);
    const V t9 = ternary<0xD6>(t8, t3, t6);
    const V t10 = ternary<0xCA>(a1, t4, t5);
    const V t11 = ternary<0xC5>(a5, t10, t9);
    const V t12 = ternary<0x1A>(a2, t6, t11);
    const V t13 = ternary<0xAD>(a5, t1, t10);
    const V t14 = ternary<0xCA>(a3, t12, t13);
    const V t15 = ternary<0xC8>(a5, t5, t9);
    const V t16 = ternary<0x65>(a1, t9, t15);
    const V t17 = ternary<0xE5>(a1, a6, t7);
    const V t18 = ternary<0xCA>(a3, t17, t16);
    const V t19 = ternary<0xCA>(a4, t18, t14);
    o1 = o1 ^ t19;
    const V t20 = ternary<0xCA>(a3, t15, t11);
    const V t21 = ternary<0x90>(a1, a2, a5);
    const V t22 = ternary<0x9D>(a2, a5, a6);
    const V t23 = ternary<0xCA>(a1, t21, t22);
    const V t24 = ternary<0xA8>(a1, t7, t23);
    const V t25 = ternary<0xA7>(a1, t7, t22);
    const V t26 = ternary<0xCA>(a3, t24, t25);
    const V t27 = ternary<0xCA>(a4, t26, t20);
    o2 = o2 ^ t27;
    const V t28 = ternary<0xCA>(a3, t9, t6);
    const V t29 = ternary<0x49>(t8, t2, t23);
    const V t30 = ternary<0xCA>(a3, t29, t23);
    const V t31 = ternary<0xCA>(a4, t30, t28);
    o3 = o3 ^ t31;
    const V t32 = ternary<0xCA>(a3, t10, t3);
    const V t33 = ternary<0xCA>(a3, t2, t8);
    const V t34 = ternary<0xCA>(a4, t32, t33);
    o4 = o4 ^ t34;
}

// S7: 37 gates.
template <typename V>
inline void s7(const V &a1, const V &a2, const V &a3, const V &a4, const V &a5, const V &a6, V &o1, V &o2, V &o3,
               V &o4) noexcept {
    const V t0 = ternary<0xC6>(a2, a4, a6);
    const V t1 = ternary<0x19>(a2, a4, a6);
    const V t2 = ternary<0xCA>(a1, t0, t1);
    const V t3 = ternary<0xDA>(a2, a4, a6);
    const V t4 = ternary<0x96>(a6, t3, t2);
    const V t5 = ternary<0xAC>(a2, a4, a6);
    const V t6 = ternary<0x35>(a1, t3, t5);
    const V t7 = ternary<0x56>(a2, a4, a6);
    const V t8 = ternary<0x27>(t4, t7, t6);
    const V t9 = ternary<0x8B>(a1, t3, t4);
    const V t10 = ternary<0x94>(t7, t9, t8);
    const V t11 = ternary<0xD6>(a1, t0, t6);
    const V t12 = ternary<0xCA>(a3, t10, t11);
    const V t13 = ternary<0xB9>(a6, t0, t6);
    const V t14 = ternary<0xCA>(a3, t8, t13);
    const V t15 = ternary<0xCA>(a5, t12, t14);
    o1 = o1 ^ t15;
    const V t16 = ternary<0x09>(a1, a2, t4);
    const V t17 = ternary<0x06>(a1, a2, a4);
    const V t18 = ternary<0x61>(a2, a4, a6);
    const V t19 = ternary<0xC1>(t16, t17, t18);
    const V t20 = ternary<0xCA>(a1, t5, t18);
    const V t21 = ternary<0x29>(t1, t17, t20);
    const V t22 = ternary<0x5D>(a1, a4, t21);
    const V t23 = ternary<0xCA>(a3, t19, t22);
    const V t24 = ternary<0xCA>(a3, t6, t21);
    const V t25 = ternary<0xCA>(a5, t23, t24);
    o2 = o2 ^ t25;
    const V t26 = ternary<0x2D>(a2, a4, a6);
    const V t27 = ternary<0xCA>(a1, t26, t3);
    const V t28 = ternary<0x59>(t27, t4, t16);
    const V t29 = ternary<0xCA>(a3, t28, t9);
    const V t30 = ternary<0xCA>(a1, t7, t17);
    const V t31 = ternary<0xCA>(a3, t20, t30);
    const V t32 = ternary<0xCA>(a5, t29, t31);
    o3 = o3 ^ t32;
    const V t33 = ternary<0xCA>(a1, t1, t16);
    const V t34 = ternary<0xCA>(a3, t33, t4);
    const V t35 = ternary<0xCA>(a3, t2, t27);
    const V t36 = ternary<0xCA>(a5, t34, t35);
    o4 = o4 ^ t36;
}

// S8: 36 gates.
template <typename V>
inline void s8(const V &a1, const V &a2, const V &a3, const V &a4, const V &a5, const V &a6, V &o1, V &o2, V &o3,
               V &o4) noexcept {
    const V t0 = ternary<0x90>(a1, a2, a4);
    const V t1 = ternary<0x34>(a2, a3, a4);
    const V t2 = ternary<0xCA>(a1, t0, t1);
    const V t3 = ternary<0x6C>(a2, a3, a4);
    const V t4 = ternary<0x9B>(a2, a3, a4);
    const V t5 = ternary<0xCA>(a1, t3, t4);
    const V t6 = ternary<0xCA>(a5, t2, t5);
    const V t7 = ternary<0x3A>(a2, a3, a4);
    const V t8 = ternary<0x96>(a2, a3, a4);
    const V t9 = ternary<0xCA>(a1, t7, t8);
    const V t10 = ternary<0x69>(a1, a2, t3);
    const V t11 = ternary<0xCA>(a5, t10, t9);
    const V t12 = ternary<0xCA>(a6, t11, t6);
    o1 = o1 ^ t12;
    const V t13 = ternary<0x35>(a1, t1, t7);
    const V t14 = ternary<0x56>(a1, t10, t13);
    const V t15 = ternary<0x31>(a1, t0, t14);
    const V t16 = ternary<0xCA>(a1, t8, t7);
    const V t17 = ternary<0xCA>(a5, t15, t16);
    const V t18 = ternary<0xCA>(a5, t14, t13);
    const V t19 = ternary<0xCA>(a6, t17, t18);
    o2 = o2 ^ t19;
    const V t20 = ternary<0x56>(a1, a4, t8);
    const V t21 = ternary<0xCB>(t5, t13, t20);
    const V t22 = ternary<0x4B>(a1, t16, t21);
    const V t23 = ternary<0x08>(a1, t3, t20);
    const V t24 = ternary<0xD3>(a2, a3, a4);
    const V t25 = ternary<0xCA>(a1, t24, t23);
    const V t26 = ternary<0xCA>(a5, t22, t25);
    const V t27 = ternary<0xCA>(a5, t21, t20);
    const V t28 = ternary<0xCA>(a6, t26, t27);
    o3 = o3 ^ t28;
    const V t29 = ternary<0x40>(a1, a2, t22);
    const V t30 = ternary<0x04>(a1, t4, t1);
    const V t31 = ternary<0xCA>(a1, t29, t30);
    const V t32 = ternary<0xA6>(a1, a2, t13);
    const V t33 = ternary<0xCA>(a5, t32, t31);
    const V t34 = ternary<0x55>(a1, a2, t11);
    const V t35 = ternary<0xCA>(a6, t33, t34);
    o4 = o4 ^ t35;
}

}  // namespace brodix1d::des_circuit_ternary
