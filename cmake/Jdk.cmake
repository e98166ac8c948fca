# The JDK for shell/jni: jni.h (with its platform header), javac and java. When all are found,
# MOONPINE_JDK_FOUND is set and the client core is compiled position-independent, so that
# shell/jni can link it into the shared library the Java shell loads. Without a JDK the JNI
# library is not built and its JVM test skips (it is still listed).
#
# JAVA_HOME, when set, is searched first; otherwise the JDK of the javac on the PATH.
set(MOONPINE_JDK_FOUND OFF)
set(_jdk_hints)
if(DEFINED ENV{JAVA_HOME})
  list(APPEND _jdk_hints $ENV{JAVA_HOME})
endif()
find_program(MOONPINE_JAVAC javac HINTS ${_jdk_hints} PATH_SUFFIXES bin)
if(MOONPINE_JAVAC)
  # /usr/bin/javac is a link into the JDK: its real folder's parent is the JDK's home.
  get_filename_component(_javac_real ${MOONPINE_JAVAC} REALPATH)
  get_filename_component(_jdk_bin ${_javac_real} DIRECTORY)
  get_filename_component(_jdk_home ${_jdk_bin} DIRECTORY)
  list(APPEND _jdk_hints ${_jdk_home})
  find_program(MOONPINE_JAVA java HINTS ${_jdk_home}/bin NO_DEFAULT_PATH)
  find_path(MOONPINE_JNI_INCLUDE jni.h HINTS ${_jdk_hints} PATH_SUFFIXES include NO_DEFAULT_PATH)
  find_path(MOONPINE_JNI_MD_INCLUDE jni_md.h HINTS ${_jdk_hints} PATH_SUFFIXES include/linux NO_DEFAULT_PATH)
endif()
if(MOONPINE_JAVAC AND MOONPINE_JAVA AND MOONPINE_JNI_INCLUDE AND MOONPINE_JNI_MD_INCLUDE)
  set(MOONPINE_JDK_FOUND ON)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  message(STATUS "JDK: ${MOONPINE_JAVAC}, ${MOONPINE_JAVA}, ${MOONPINE_JNI_INCLUDE}")
else()
  message(STATUS "JDK: not found (install openjdk-17-jdk-headless); shell/jni is not built")
endif()
