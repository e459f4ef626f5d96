# zota_precompile(target LAYER): precompiles the standard and Qt headers
# that nearly every source of the target includes, so that each source is
# compiled without parsing them again. LAYER says which headers the target
# may see: CORE (Qt Core and Gui), WIDGETS (and Qt Widgets), TEST (and
# GoogleTest).
set(ZOTA_PCH_CORE
    <algorithm> <array> <cmath> <cstdint> <cstring> <filesystem> <functional> <memory>
    <mutex> <optional> <stdexcept> <string> <string_view> <vector>
    <QString> <QImage> <QPainter>)
set(ZOTA_PCH_WIDGETS <QWidget> <QMouseEvent> <QTimer> <QLabel> <QToolButton> <QBoxLayout>)
set(ZOTA_PCH_TEST <gtest/gtest.h>)

function(zota_precompile target)
    set(headers ${ZOTA_PCH_CORE})
    foreach(layer ${ARGN})
        list(APPEND headers ${ZOTA_PCH_${layer}})
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
    # GCC 12 loses the system-header mark of what comes from a precompiled
    # header, and then reports the inlined copies of std::string in the
    # tests' string sums as writes out of bounds (known false reports of its
    # middle end). Bounds are checked at run time by the sanitizer build.
    if("TEST" IN_LIST ARGN AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-restrict)
    endif()
endfunction()
