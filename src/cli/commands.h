// The commands of gridvane-cli. Each takes the whole argv and the index of its first argument
// and returns the exit code.
#pragma once

namespace gridvane::cli {

int runPoint(int argc, char **argv, int first);
int runLocate(int argc, char **argv, int first);
int runConvert(int argc, char **argv, int first);
int runParams(int argc, char **argv, int first);
int runProject(int argc, char **argv, int first);
int runEllipsoids(int argc, char **argv, int first);
int runNeighbours(int argc, char **argv, int first);
int runRegion(int argc, char **argv, int first);
int runContained(int argc, char **argv, int first);
int runCover(int argc, char **argv, int first);

} // namespace gridvane::cli
