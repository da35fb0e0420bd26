# OpenCV core and imgproc from Debian's lean packages (libopencv-core-dev,
# libopencv-imgproc-dev), which ship no CMake config. Defines ZunoOpenCV::OpenCV.
find_path(ZunoOpenCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)
find_library(ZunoOpenCV_CORE_LIBRARY opencv_core)
find_library(ZunoOpenCV_IMGPROC_LIBRARY opencv_imgproc)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(ZunoOpenCV
  REQUIRED_VARS ZunoOpenCV_INCLUDE_DIR ZunoOpenCV_CORE_LIBRARY ZunoOpenCV_IMGPROC_LIBRARY)

if(ZunoOpenCV_FOUND AND NOT TARGET ZunoOpenCV::OpenCV)
  add_library(ZunoOpenCV::OpenCV INTERFACE IMPORTED)
  set_target_properties(ZunoOpenCV::OpenCV PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${ZunoOpenCV_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${ZunoOpenCV_IMGPROC_LIBRARY};${ZunoOpenCV_CORE_LIBRARY}")
endif()
