#pragma once

class TestBackend;

// Gives every stored shop record the settings a shop created by the backend always carries (the demo
// shop is seeded with its identity and colours only), leaving the values a record has untouched.
// Sends no topic message.
void completeDemoShops(TestBackend &backend);
