#pragma once

// Makes the C library load the local time zone once. With TZ unset, glibc looks at /etc/localtime
// again on every local-time conversion, which made reading a big listing's dates about 40 % of
// its parse. Setting TZ to that same file keeps the zone and lets the library cache it. Call at the
// start of main(), before any thread starts.
void pinLocalTimeZone();
