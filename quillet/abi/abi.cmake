# The ABI baseline of libquillet (quillet/abi/libquillet.abi) and the target that makes it:
#   cmake --build build --target abi-baseline
# The check itself is the test quillet_abi (tests/quillet). abidw and abidiff come with
# Debian's abigail-tools; both read the library's debug information, so the baseline is made
# from a build with it (RelWithDebInfo, as scripts/build.sh builds).
find_program(QUILLET_ABIDW abidw)
find_program(QUILLET_ABIDIFF abidiff)
set(QUILLET_ABI_BASELINE ${CMAKE_CURRENT_LIST_DIR}/libquillet.abi CACHE INTERNAL "")
set(QUILLET_ABI_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/libquillet.suppr CACHE INTERNAL "")
if(QUILLET_ABIDW)
  add_custom_target(abi-baseline
    COMMAND ${QUILLET_ABIDW} --no-show-locs --no-corpus-path --suppressions ${QUILLET_ABI_SUPPRESSIONS}
            --out-file ${QUILLET_ABI_BASELINE} $<TARGET_FILE:quillet>
    DEPENDS quillet
    COMMENT "Writing the ABI baseline of libquillet to quillet/abi/libquillet.abi"
    VERBATIM)
endif()
