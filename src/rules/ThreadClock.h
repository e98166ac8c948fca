#pragma once
// Milliseconds of CPU time the calling thread has used. A decision's budget is
// counted on it, so a busy machine (other processes taking the core) does not cut
// a search short, and one decision's cost is the same wherever it is measured.
double threadCpuMs();
// Milliseconds of a steady wall clock.
double steadyMs();
