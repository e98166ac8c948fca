#!/usr/bin/env bash
# The JVM test of libmoonpine.so: the full test shell, then a shell with missing classes and
# methods and one that throws, each under `java -Xcheck:jni`. Fails on a failed check, on any
# JNI warning or fatal error of the JVM, and when a contact's number or name, the own phone
# number or the certification number appears anywhere in the output.
#   run_jvm_test.sh JAVA LIBMOONPINE LIBPROBE FULL_CLASSES PARTIAL_CLASSES
set -u
java=$1 library=$2 probe=$3 full=$4 partial=$5
# Never printed by the test, so spelled out here only.
secrets=("01055501234" "최민수" "0215551234" "박철수" "01055505678" "강영희" "01055509999" "Aaron Quill"
         "01055500001" "나중" "+821099990000" "1099990000" "482915")
# In the sanitizer build the runtime must come first. The JVM keeps its own signals (it uses
# SIGSEGV for its null checks and safepoints), and leak checking is off: the JVM's own
# allocations live until the process ends.
if [ -n "${MOONPINE_SANITIZER_PRELOAD:-}" ]; then
  export LD_PRELOAD="$MOONPINE_SANITIZER_PRELOAD"
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:allow_user_segv_handler=1:use_sigaltstack=0:detect_leaks=0"
  echo "sanitizer runtime preloaded: $LD_PRELOAD"
fi
status=0
run() {
  local name=$1 classes=$2 main=$3 out
  out=$(mktemp)
  "$java" -Xcheck:jni -Xshare:auto -XX:+UseSerialGC -XX:TieredStopAtLevel=1 -cp "$classes" "$main" "$library" "$probe" >"$out" 2>&1
  local rc=$?
  cat "$out"
  if [ $rc -ne 0 ]; then echo "JVM TEST FAILED: $name exited with $rc"; status=1; fi
  if grep -q -E "WARNING in native method|FATAL ERROR|WARNING: JNI local refs" "$out"; then
    echo "JVM TEST FAILED: $name: the JVM reported a JNI fault"; status=1
  fi
  for s in "${secrets[@]}"; do
    if grep -q -F -- "$s" "$out"; then echo "JVM TEST FAILED: $name: a secret value appears in the output"; status=1; fi
  done
  rm -f "$out"
}
run FullShellTest "$full" moonpine.jvmtest.FullShellTest
run MissingShellTest "$partial" moonpine.jvmtest.MissingShellTest
exit $status
