#pragma once

#include <QtGlobal>

// Block kernels for UTF-8: well-formed characters of the Basic Multilingual Plane (one,
// two and three bytes) converted sixteen bytes or eight units at a time with SSSE3 and
// SSE4.1, and encoded sixteen units at a time with AVX2, chosen at run time. Each kernel
// stops at the first block it cannot take whole and leaves that block, and everything
// past it, to the caller's character-at-a-time path (codeset.cpp), which alone decides
// what ill-formed bytes, four-byte characters and surrogates become.
namespace toolkit::files::detail {

// The kernels a processor can run, each kind including the ones before it.
enum class BlockKernels { None, Sse41, Avx2 };

// The widest kernels this processor can run.
BlockKernels widestBlockKernels();

// Decodes from in while at least 32 bytes are left, moving in and out on past the
// characters written; in is left at the start of a character. Returns the end of the
// block the kernel could not take: the caller decodes one character at a time at least
// up to there before calling again. Never writes more than 32 bytes past out, and out
// never runs ahead of the bytes read, so the stores stay within a unit per byte decoded.
// Needs Sse41.
const uchar *decodeUtf8Blocks(const uchar *&in, const uchar *end, char16_t *&out);

// Encodes from in while at least eight units are left and 32 bytes of room, moving in and
// out on, with the kernels given (Sse41 or Avx2, which the processor must run). Returns
// the end of the units the kernel could not take (a block holding a surrogate): the
// caller encodes one character at a time up to there before calling again.
const char16_t *encodeUtf8Blocks(const char16_t *&in, const char16_t *end, char *&out, const char *outEnd,
                                 BlockKernels kernels);

} // namespace toolkit::files::detail
