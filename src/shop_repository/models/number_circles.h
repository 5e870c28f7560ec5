#pragma once

// The next numbers the backend hands out.
struct NumberCircles {
    int shopNumber = 0;
    int customerNumber = 0;
    int supplierNumber = 0;
    int jobNumber = 0;
    int invoiceNumber = 0;
    int boughtDeviceNumber = 0; // of devices bought from customers

    bool operator==(const NumberCircles &) const = default;
};
