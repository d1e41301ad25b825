namespace ads {

void register_audience_types();
void register_adcolony_types();
void register_applovin_types();
void register_chartboost_types();
void register_ironsource_types();
void register_startapp_types();
void register_vendor_types();

void register_network_types() {
    register_audience_types();
    register_adcolony_types();
    register_applovin_types();
    register_chartboost_types();
    register_ironsource_types();
    register_startapp_types();
    register_vendor_types();
}

}  // namespace ads
