// Compiled as a source of one room's library, with the one header QUORVANE_PLANTED_INCLUDE names.
#include QUORVANE_PLANTED_INCLUDE

int quorvane_planted_include = 0;
