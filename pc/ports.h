// Port input and output as a DOS C compiler offers them.
#pragma once

int inp(unsigned port);
int outp(unsigned port, int value);  // returns the value written
unsigned inpw(unsigned port);
unsigned outpw(unsigned port, unsigned value);
