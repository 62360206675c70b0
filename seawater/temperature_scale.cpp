// The temperature scales: IPTS-68, which the EOS-80 and UNESCO 1983 formulas take, and ITS-90, in which
// CTD temperatures come. The formulas are in kernels/temperature_scale.hpp.
#include "kernels/temperature_scale.hpp"
#include "seawater.hpp"

namespace nerlo {

double ipts68FromIts90(float T90) {
    return kernel::ipts68FromIts90(T90);
}

double its90FromIpts68(float T68) {
    return kernel::its90FromIpts68(T68);
}

} // namespace nerlo
