#pragma once

/// @file
/// The export macros of libquillet.

// libquillet is built with hidden visibility: only what is marked here is reached from
// outside it. QUILLET_EXPORT marks the component's interface, declared in the headers
// installed under include/quillet/. QUILLET_PRIVATE_EXPORT marks the few pieces of its
// inside that this project's tests use; they are declared in headers that are not
// installed, may change in any release, and are left out of the ABI check
// (quillet/abi/libquillet.suppr).

#include <QtCore/qcompilerdetection.h>

/// @def QUILLET_EXPORT
/// Marks the component's interface.
/// @def QUILLET_PRIVATE_EXPORT
/// Marks the pieces of the inside that this project's own tests reach.
#if defined(QUILLET_BUILDING_LIBRARY)
#define QUILLET_EXPORT Q_DECL_EXPORT
#else
#define QUILLET_EXPORT Q_DECL_IMPORT
#endif
#define QUILLET_PRIVATE_EXPORT QUILLET_EXPORT
