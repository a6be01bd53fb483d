@id("policy-0")
permit (
  principal in Group::"g-0",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-1")
permit (
  principal in Group::"g-30",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-2")
permit (
  principal in Group::"g-60",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-3")
permit (
  principal in Group::"g-90",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-4")
forbid (
  principal in Group::"g-120",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-5")
permit (
  principal in Group::"g-150",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-6")
permit (
  principal in Group::"g-180",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-7")
permit (
  principal in Group::"g-210",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-8")
permit (
  principal in Group::"g-240",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-9")
forbid (
  principal in Group::"g-270",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-10")
permit (
  principal in Group::"g-300",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-11")
permit (
  principal in Group::"g-330",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-12")
permit (
  principal in Group::"g-360",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-13")
permit (
  principal in Group::"g-390",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-14")
forbid (
  principal in Group::"g-420",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-15")
permit (
  principal in Group::"g-450",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-16")
permit (
  principal in Group::"g-480",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-17")
permit (
  principal in Group::"g-510",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-18")
permit (
  principal in Group::"g-540",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-19")
forbid (
  principal in Group::"g-570",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-20")
permit (
  principal in Group::"g-600",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-21")
permit (
  principal in Group::"g-630",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-22")
permit (
  principal in Group::"g-660",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-23")
permit (
  principal in Group::"g-690",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-24")
forbid (
  principal in Group::"g-720",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-25")
permit (
  principal in Group::"g-750",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-26")
permit (
  principal in Group::"g-780",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-27")
permit (
  principal in Group::"g-810",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-28")
permit (
  principal in Group::"g-840",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-29")
forbid (
  principal in Group::"g-870",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-30")
permit (
  principal in Group::"g-900",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-31")
permit (
  principal in Group::"g-930",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-32")
permit (
  principal in Group::"g-960",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-33")
permit (
  principal in Group::"g-990",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-34")
forbid (
  principal in Group::"g-1020",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-35")
permit (
  principal in Group::"g-1050",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-36")
permit (
  principal in Group::"g-1080",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-37")
permit (
  principal in Group::"g-1110",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-38")
permit (
  principal in Group::"g-1140",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-39")
forbid (
  principal in Group::"g-1170",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-40")
permit (
  principal in Group::"g-1200",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-41")
permit (
  principal in Group::"g-1230",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-42")
permit (
  principal in Group::"g-1260",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-43")
permit (
  principal in Group::"g-1290",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-44")
forbid (
  principal in Group::"g-1320",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-45")
permit (
  principal in Group::"g-1350",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-46")
permit (
  principal in Group::"g-1380",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-47")
permit (
  principal in Group::"g-1410",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-48")
permit (
  principal in Group::"g-1440",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-49")
forbid (
  principal in Group::"g-1470",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-50")
permit (
  principal in Group::"g-1500",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-51")
permit (
  principal in Group::"g-1530",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-52")
permit (
  principal in Group::"g-1560",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-53")
permit (
  principal in Group::"g-1590",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-54")
forbid (
  principal in Group::"g-1620",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-55")
permit (
  principal in Group::"g-1650",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-56")
permit (
  principal in Group::"g-1680",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-57")
permit (
  principal in Group::"g-1710",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-58")
permit (
  principal in Group::"g-1740",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-59")
forbid (
  principal in Group::"g-1770",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-60")
permit (
  principal in Group::"g-1800",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-61")
permit (
  principal in Group::"g-1830",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-62")
permit (
  principal in Group::"g-1860",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-63")
permit (
  principal in Group::"g-1890",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-64")
forbid (
  principal in Group::"g-1920",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-65")
permit (
  principal in Group::"g-1950",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-66")
permit (
  principal in Group::"g-1980",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-67")
permit (
  principal in Group::"g-2010",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-68")
permit (
  principal in Group::"g-2040",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-69")
forbid (
  principal in Group::"g-2070",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-70")
permit (
  principal in Group::"g-2100",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-71")
permit (
  principal in Group::"g-2130",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-72")
permit (
  principal in Group::"g-2160",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-73")
permit (
  principal in Group::"g-2190",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-74")
forbid (
  principal in Group::"g-2220",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-75")
permit (
  principal in Group::"g-2250",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-76")
permit (
  principal in Group::"g-2280",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-77")
permit (
  principal in Group::"g-2310",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-78")
permit (
  principal in Group::"g-2340",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-79")
forbid (
  principal in Group::"g-2370",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-80")
permit (
  principal in Group::"g-2400",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-81")
permit (
  principal in Group::"g-2430",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-82")
permit (
  principal in Group::"g-2460",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-83")
permit (
  principal in Group::"g-2490",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-84")
forbid (
  principal in Group::"g-2520",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-85")
permit (
  principal in Group::"g-2550",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-86")
permit (
  principal in Group::"g-2580",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-87")
permit (
  principal in Group::"g-2610",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-88")
permit (
  principal in Group::"g-2640",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-89")
forbid (
  principal in Group::"g-2670",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-90")
permit (
  principal in Group::"g-2700",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-91")
permit (
  principal in Group::"g-2730",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-92")
permit (
  principal in Group::"g-2760",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-93")
permit (
  principal in Group::"g-2790",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-94")
forbid (
  principal in Group::"g-2820",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-95")
permit (
  principal in Group::"g-2850",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-96")
permit (
  principal in Group::"g-2880",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-97")
permit (
  principal in Group::"g-2910",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-98")
permit (
  principal in Group::"g-2940",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-99")
forbid (
  principal in Group::"g-2970",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-100")
permit (
  principal in Group::"g-3000",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-101")
permit (
  principal in Group::"g-3030",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-102")
permit (
  principal in Group::"g-3060",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-103")
permit (
  principal in Group::"g-3090",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-104")
forbid (
  principal in Group::"g-3120",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-105")
permit (
  principal in Group::"g-3150",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-106")
permit (
  principal in Group::"g-3180",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-107")
permit (
  principal in Group::"g-3210",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-108")
permit (
  principal in Group::"g-3240",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-109")
forbid (
  principal in Group::"g-3270",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-110")
permit (
  principal in Group::"g-3300",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-111")
permit (
  principal in Group::"g-3330",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-112")
permit (
  principal in Group::"g-3360",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-113")
permit (
  principal in Group::"g-3390",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-114")
forbid (
  principal in Group::"g-3420",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-115")
permit (
  principal in Group::"g-3450",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-116")
permit (
  principal in Group::"g-3480",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-117")
permit (
  principal in Group::"g-3510",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-118")
permit (
  principal in Group::"g-3540",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-119")
forbid (
  principal in Group::"g-3570",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-120")
permit (
  principal in Group::"g-3600",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-121")
permit (
  principal in Group::"g-3630",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-122")
permit (
  principal in Group::"g-3660",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-123")
permit (
  principal in Group::"g-3690",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-124")
forbid (
  principal in Group::"g-3720",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-125")
permit (
  principal in Group::"g-3750",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-126")
permit (
  principal in Group::"g-3780",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-127")
permit (
  principal in Group::"g-3810",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-128")
permit (
  principal in Group::"g-3840",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-129")
forbid (
  principal in Group::"g-3870",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-130")
permit (
  principal in Group::"g-3900",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-131")
permit (
  principal in Group::"g-3930",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-132")
permit (
  principal in Group::"g-3960",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-133")
permit (
  principal in Group::"g-3990",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-134")
forbid (
  principal in Group::"g-4020",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-135")
permit (
  principal in Group::"g-4050",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-136")
permit (
  principal in Group::"g-4080",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-137")
permit (
  principal in Group::"g-4110",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-138")
permit (
  principal in Group::"g-4140",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-139")
forbid (
  principal in Group::"g-4170",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-140")
permit (
  principal in Group::"g-4200",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-141")
permit (
  principal in Group::"g-4230",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-142")
permit (
  principal in Group::"g-4260",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-143")
permit (
  principal in Group::"g-4290",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-144")
forbid (
  principal in Group::"g-4320",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-145")
permit (
  principal in Group::"g-4350",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-146")
permit (
  principal in Group::"g-4380",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-147")
permit (
  principal in Group::"g-4410",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-148")
permit (
  principal in Group::"g-4440",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-149")
forbid (
  principal in Group::"g-4470",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-150")
permit (
  principal in Group::"g-4500",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-151")
permit (
  principal in Group::"g-4530",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-152")
permit (
  principal in Group::"g-4560",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-153")
permit (
  principal in Group::"g-4590",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-154")
forbid (
  principal in Group::"g-4620",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-155")
permit (
  principal in Group::"g-4650",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-156")
permit (
  principal in Group::"g-4680",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-157")
permit (
  principal in Group::"g-4710",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-158")
permit (
  principal in Group::"g-4740",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-159")
forbid (
  principal in Group::"g-4770",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-160")
permit (
  principal in Group::"g-4800",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-161")
permit (
  principal in Group::"g-4830",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-162")
permit (
  principal in Group::"g-4860",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-163")
permit (
  principal in Group::"g-4890",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-164")
forbid (
  principal in Group::"g-4920",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-165")
permit (
  principal in Group::"g-4950",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-166")
permit (
  principal in Group::"g-4980",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-167")
permit (
  principal in Group::"g-5010",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-168")
permit (
  principal in Group::"g-5040",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-169")
forbid (
  principal in Group::"g-5070",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-170")
permit (
  principal in Group::"g-5100",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-171")
permit (
  principal in Group::"g-5130",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-172")
permit (
  principal in Group::"g-5160",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-173")
permit (
  principal in Group::"g-5190",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-174")
forbid (
  principal in Group::"g-5220",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-175")
permit (
  principal in Group::"g-5250",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-176")
permit (
  principal in Group::"g-5280",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-177")
permit (
  principal in Group::"g-5310",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-178")
permit (
  principal in Group::"g-5340",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-179")
forbid (
  principal in Group::"g-5370",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-180")
permit (
  principal in Group::"g-5400",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-181")
permit (
  principal in Group::"g-5430",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-182")
permit (
  principal in Group::"g-5460",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-183")
permit (
  principal in Group::"g-5490",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-184")
forbid (
  principal in Group::"g-5520",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-185")
permit (
  principal in Group::"g-5550",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-186")
permit (
  principal in Group::"g-5580",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-187")
permit (
  principal in Group::"g-5610",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-188")
permit (
  principal in Group::"g-5640",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-189")
forbid (
  principal in Group::"g-5670",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-190")
permit (
  principal in Group::"g-5700",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-191")
permit (
  principal in Group::"g-5730",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-192")
permit (
  principal in Group::"g-5760",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-193")
permit (
  principal in Group::"g-5790",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-194")
forbid (
  principal in Group::"g-5820",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-195")
permit (
  principal in Group::"g-5850",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-196")
permit (
  principal in Group::"g-5880",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-197")
permit (
  principal in Group::"g-5910",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-198")
permit (
  principal in Group::"g-5940",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-199")
forbid (
  principal in Group::"g-5970",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-200")
permit (
  principal in Group::"g-6000",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-201")
permit (
  principal in Group::"g-6030",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-202")
permit (
  principal in Group::"g-6060",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-203")
permit (
  principal in Group::"g-6090",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-204")
forbid (
  principal in Group::"g-6120",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-205")
permit (
  principal in Group::"g-6150",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-206")
permit (
  principal in Group::"g-6180",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-207")
permit (
  principal in Group::"g-6210",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-208")
permit (
  principal in Group::"g-6240",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-209")
forbid (
  principal in Group::"g-6270",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-210")
permit (
  principal in Group::"g-6300",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-211")
permit (
  principal in Group::"g-6330",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-212")
permit (
  principal in Group::"g-6360",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-213")
permit (
  principal in Group::"g-6390",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-214")
forbid (
  principal in Group::"g-6420",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-215")
permit (
  principal in Group::"g-6450",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-216")
permit (
  principal in Group::"g-6480",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-217")
permit (
  principal in Group::"g-6510",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-218")
permit (
  principal in Group::"g-6540",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-219")
forbid (
  principal in Group::"g-6570",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-220")
permit (
  principal in Group::"g-6600",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-221")
permit (
  principal in Group::"g-6630",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-222")
permit (
  principal in Group::"g-6660",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-223")
permit (
  principal in Group::"g-6690",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-224")
forbid (
  principal in Group::"g-6720",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-225")
permit (
  principal in Group::"g-6750",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-226")
permit (
  principal in Group::"g-6780",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-227")
permit (
  principal in Group::"g-6810",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-228")
permit (
  principal in Group::"g-6840",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-229")
forbid (
  principal in Group::"g-6870",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-230")
permit (
  principal in Group::"g-6900",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-231")
permit (
  principal in Group::"g-6930",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-232")
permit (
  principal in Group::"g-6960",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-233")
permit (
  principal in Group::"g-6990",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-234")
forbid (
  principal in Group::"g-7020",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-235")
permit (
  principal in Group::"g-7050",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-236")
permit (
  principal in Group::"g-7080",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-237")
permit (
  principal in Group::"g-7110",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-238")
permit (
  principal in Group::"g-7140",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-239")
forbid (
  principal in Group::"g-7170",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-240")
permit (
  principal in Group::"g-7200",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-241")
permit (
  principal in Group::"g-7230",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-242")
permit (
  principal in Group::"g-7260",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-243")
permit (
  principal in Group::"g-7290",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-244")
forbid (
  principal in Group::"g-7320",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-245")
permit (
  principal in Group::"g-7350",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-246")
permit (
  principal in Group::"g-7380",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-247")
permit (
  principal in Group::"g-7410",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-248")
permit (
  principal in Group::"g-7440",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-249")
forbid (
  principal in Group::"g-7470",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-250")
permit (
  principal in Group::"g-7500",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-251")
permit (
  principal in Group::"g-7530",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-252")
permit (
  principal in Group::"g-7560",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-253")
permit (
  principal in Group::"g-7590",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-254")
forbid (
  principal in Group::"g-7620",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-255")
permit (
  principal in Group::"g-7650",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-256")
permit (
  principal in Group::"g-7680",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-257")
permit (
  principal in Group::"g-7710",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-258")
permit (
  principal in Group::"g-7740",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-259")
forbid (
  principal in Group::"g-7770",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-260")
permit (
  principal in Group::"g-7800",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-261")
permit (
  principal in Group::"g-7830",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-262")
permit (
  principal in Group::"g-7860",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-263")
permit (
  principal in Group::"g-7890",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-264")
forbid (
  principal in Group::"g-7920",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-265")
permit (
  principal in Group::"g-7950",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-266")
permit (
  principal in Group::"g-7980",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-267")
permit (
  principal in Group::"g-8010",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-268")
permit (
  principal in Group::"g-8040",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-269")
forbid (
  principal in Group::"g-8070",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-270")
permit (
  principal in Group::"g-8100",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-271")
permit (
  principal in Group::"g-8130",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-272")
permit (
  principal in Group::"g-8160",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-273")
permit (
  principal in Group::"g-8190",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-274")
forbid (
  principal in Group::"g-8220",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-275")
permit (
  principal in Group::"g-8250",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-276")
permit (
  principal in Group::"g-8280",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-277")
permit (
  principal in Group::"g-8310",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-278")
permit (
  principal in Group::"g-8340",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-279")
forbid (
  principal in Group::"g-8370",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-280")
permit (
  principal in Group::"g-8400",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-281")
permit (
  principal in Group::"g-8430",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-282")
permit (
  principal in Group::"g-8460",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-283")
permit (
  principal in Group::"g-8490",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-284")
forbid (
  principal in Group::"g-8520",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-285")
permit (
  principal in Group::"g-8550",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-286")
permit (
  principal in Group::"g-8580",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-287")
permit (
  principal in Group::"g-8610",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-288")
permit (
  principal in Group::"g-8640",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-289")
forbid (
  principal in Group::"g-8670",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-290")
permit (
  principal in Group::"g-8700",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-291")
permit (
  principal in Group::"g-8730",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-292")
permit (
  principal in Group::"g-8760",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-293")
permit (
  principal in Group::"g-8790",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-294")
forbid (
  principal in Group::"g-8820",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-295")
permit (
  principal in Group::"g-8850",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-296")
permit (
  principal in Group::"g-8880",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-297")
permit (
  principal in Group::"g-8910",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-298")
permit (
  principal in Group::"g-8940",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-299")
forbid (
  principal in Group::"g-8970",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-300")
permit (
  principal in Group::"g-9000",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-301")
permit (
  principal in Group::"g-9030",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-302")
permit (
  principal in Group::"g-9060",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-303")
permit (
  principal in Group::"g-9090",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-304")
forbid (
  principal in Group::"g-9120",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-305")
permit (
  principal in Group::"g-9150",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-306")
permit (
  principal in Group::"g-9180",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-307")
permit (
  principal in Group::"g-9210",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-308")
permit (
  principal in Group::"g-9240",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-309")
forbid (
  principal in Group::"g-9270",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-310")
permit (
  principal in Group::"g-9300",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-311")
permit (
  principal in Group::"g-9330",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-312")
permit (
  principal in Group::"g-9360",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-313")
permit (
  principal in Group::"g-9390",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-314")
forbid (
  principal in Group::"g-9420",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-315")
permit (
  principal in Group::"g-9450",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-316")
permit (
  principal in Group::"g-9480",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-317")
permit (
  principal in Group::"g-9510",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-318")
permit (
  principal in Group::"g-9540",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-319")
forbid (
  principal in Group::"g-9570",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-320")
permit (
  principal in Group::"g-9600",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-321")
permit (
  principal in Group::"g-9630",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-322")
permit (
  principal in Group::"g-9660",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-323")
permit (
  principal in Group::"g-9690",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-324")
forbid (
  principal in Group::"g-9720",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-325")
permit (
  principal in Group::"g-9750",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-326")
permit (
  principal in Group::"g-9780",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-327")
permit (
  principal in Group::"g-9810",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-328")
permit (
  principal in Group::"g-9840",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-329")
forbid (
  principal in Group::"g-9870",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-330")
permit (
  principal in Group::"g-9900",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-331")
permit (
  principal in Group::"g-9930",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-332")
permit (
  principal in Group::"g-9960",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-333")
permit (
  principal in Group::"g-9990",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-334")
forbid (
  principal in Group::"g-10020",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-335")
permit (
  principal in Group::"g-10050",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-336")
permit (
  principal in Group::"g-10080",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-337")
permit (
  principal in Group::"g-10110",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-338")
permit (
  principal in Group::"g-10140",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-339")
forbid (
  principal in Group::"g-10170",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-340")
permit (
  principal in Group::"g-10200",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-341")
permit (
  principal in Group::"g-10230",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-342")
permit (
  principal in Group::"g-10260",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-343")
permit (
  principal in Group::"g-10290",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-344")
forbid (
  principal in Group::"g-10320",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-345")
permit (
  principal in Group::"g-10350",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-346")
permit (
  principal in Group::"g-10380",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-347")
permit (
  principal in Group::"g-10410",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-348")
permit (
  principal in Group::"g-10440",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-349")
forbid (
  principal in Group::"g-10470",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-350")
permit (
  principal in Group::"g-10500",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-351")
permit (
  principal in Group::"g-10530",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-352")
permit (
  principal in Group::"g-10560",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-353")
permit (
  principal in Group::"g-10590",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-354")
forbid (
  principal in Group::"g-10620",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-355")
permit (
  principal in Group::"g-10650",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-356")
permit (
  principal in Group::"g-10680",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-357")
permit (
  principal in Group::"g-10710",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-358")
permit (
  principal in Group::"g-10740",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-359")
forbid (
  principal in Group::"g-10770",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-360")
permit (
  principal in Group::"g-10800",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-361")
permit (
  principal in Group::"g-10830",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-362")
permit (
  principal in Group::"g-10860",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-363")
permit (
  principal in Group::"g-10890",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-364")
forbid (
  principal in Group::"g-10920",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-365")
permit (
  principal in Group::"g-10950",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-366")
permit (
  principal in Group::"g-10980",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-367")
permit (
  principal in Group::"g-11010",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-368")
permit (
  principal in Group::"g-11040",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-369")
forbid (
  principal in Group::"g-11070",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-370")
permit (
  principal in Group::"g-11100",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-371")
permit (
  principal in Group::"g-11130",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-372")
permit (
  principal in Group::"g-11160",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-373")
permit (
  principal in Group::"g-11190",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-374")
forbid (
  principal in Group::"g-11220",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-375")
permit (
  principal in Group::"g-11250",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-376")
permit (
  principal in Group::"g-11280",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-377")
permit (
  principal in Group::"g-11310",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-378")
permit (
  principal in Group::"g-11340",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-379")
forbid (
  principal in Group::"g-11370",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-380")
permit (
  principal in Group::"g-11400",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-381")
permit (
  principal in Group::"g-11430",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-382")
permit (
  principal in Group::"g-11460",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-383")
permit (
  principal in Group::"g-11490",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-384")
forbid (
  principal in Group::"g-11520",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-385")
permit (
  principal in Group::"g-11550",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-386")
permit (
  principal in Group::"g-11580",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-387")
permit (
  principal in Group::"g-11610",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-388")
permit (
  principal in Group::"g-11640",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-389")
forbid (
  principal in Group::"g-11670",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-390")
permit (
  principal in Group::"g-11700",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-391")
permit (
  principal in Group::"g-11730",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-392")
permit (
  principal in Group::"g-11760",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-393")
permit (
  principal in Group::"g-11790",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-394")
forbid (
  principal in Group::"g-11820",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-395")
permit (
  principal in Group::"g-11850",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-396")
permit (
  principal in Group::"g-11880",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-397")
permit (
  principal in Group::"g-11910",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-398")
permit (
  principal in Group::"g-11940",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-399")
forbid (
  principal in Group::"g-11970",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-400")
permit (
  principal in Group::"g-12000",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-401")
permit (
  principal in Group::"g-12030",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-402")
permit (
  principal in Group::"g-12060",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-403")
permit (
  principal in Group::"g-12090",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-404")
forbid (
  principal in Group::"g-12120",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-405")
permit (
  principal in Group::"g-12150",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-406")
permit (
  principal in Group::"g-12180",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-407")
permit (
  principal in Group::"g-12210",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-408")
permit (
  principal in Group::"g-12240",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-409")
forbid (
  principal in Group::"g-12270",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-410")
permit (
  principal in Group::"g-12300",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-411")
permit (
  principal in Group::"g-12330",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-412")
permit (
  principal in Group::"g-12360",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-413")
permit (
  principal in Group::"g-12390",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-414")
forbid (
  principal in Group::"g-12420",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-415")
permit (
  principal in Group::"g-12450",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-416")
permit (
  principal in Group::"g-12480",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-417")
permit (
  principal in Group::"g-12510",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-418")
permit (
  principal in Group::"g-12540",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-419")
forbid (
  principal in Group::"g-12570",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-420")
permit (
  principal in Group::"g-12600",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-421")
permit (
  principal in Group::"g-12630",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-422")
permit (
  principal in Group::"g-12660",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-423")
permit (
  principal in Group::"g-12690",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-424")
forbid (
  principal in Group::"g-12720",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-425")
permit (
  principal in Group::"g-12750",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-426")
permit (
  principal in Group::"g-12780",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-427")
permit (
  principal in Group::"g-12810",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-428")
permit (
  principal in Group::"g-12840",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-429")
forbid (
  principal in Group::"g-12870",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-430")
permit (
  principal in Group::"g-12900",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-431")
permit (
  principal in Group::"g-12930",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-432")
permit (
  principal in Group::"g-12960",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-433")
permit (
  principal in Group::"g-12990",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-434")
forbid (
  principal in Group::"g-13020",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-435")
permit (
  principal in Group::"g-13050",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-436")
permit (
  principal in Group::"g-13080",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-437")
permit (
  principal in Group::"g-13110",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-438")
permit (
  principal in Group::"g-13140",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-439")
forbid (
  principal in Group::"g-13170",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-440")
permit (
  principal in Group::"g-13200",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-441")
permit (
  principal in Group::"g-13230",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-442")
permit (
  principal in Group::"g-13260",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-443")
permit (
  principal in Group::"g-13290",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-444")
forbid (
  principal in Group::"g-13320",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-445")
permit (
  principal in Group::"g-13350",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-446")
permit (
  principal in Group::"g-13380",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-447")
permit (
  principal in Group::"g-13410",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-448")
permit (
  principal in Group::"g-13440",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-449")
forbid (
  principal in Group::"g-13470",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-450")
permit (
  principal in Group::"g-13500",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-451")
permit (
  principal in Group::"g-13530",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-452")
permit (
  principal in Group::"g-13560",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-453")
permit (
  principal in Group::"g-13590",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-454")
forbid (
  principal in Group::"g-13620",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-455")
permit (
  principal in Group::"g-13650",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-456")
permit (
  principal in Group::"g-13680",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-457")
permit (
  principal in Group::"g-13710",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-458")
permit (
  principal in Group::"g-13740",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-459")
forbid (
  principal in Group::"g-13770",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-460")
permit (
  principal in Group::"g-13800",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-461")
permit (
  principal in Group::"g-13830",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-462")
permit (
  principal in Group::"g-13860",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-463")
permit (
  principal in Group::"g-13890",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-464")
forbid (
  principal in Group::"g-13920",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-465")
permit (
  principal in Group::"g-13950",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-466")
permit (
  principal in Group::"g-13980",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-467")
permit (
  principal in Group::"g-14010",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-468")
permit (
  principal in Group::"g-14040",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-469")
forbid (
  principal in Group::"g-14070",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-470")
permit (
  principal in Group::"g-14100",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-471")
permit (
  principal in Group::"g-14130",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-472")
permit (
  principal in Group::"g-14160",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-473")
permit (
  principal in Group::"g-14190",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-474")
forbid (
  principal in Group::"g-14220",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-475")
permit (
  principal in Group::"g-14250",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-476")
permit (
  principal in Group::"g-14280",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-477")
permit (
  principal in Group::"g-14310",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-478")
permit (
  principal in Group::"g-14340",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-479")
forbid (
  principal in Group::"g-14370",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-480")
permit (
  principal in Group::"g-14400",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-481")
permit (
  principal in Group::"g-14430",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-482")
permit (
  principal in Group::"g-14460",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-483")
permit (
  principal in Group::"g-14490",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-484")
forbid (
  principal in Group::"g-14520",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-485")
permit (
  principal in Group::"g-14550",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-486")
permit (
  principal in Group::"g-14580",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-487")
permit (
  principal in Group::"g-14610",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-488")
permit (
  principal in Group::"g-14640",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-489")
forbid (
  principal in Group::"g-14670",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-490")
permit (
  principal in Group::"g-14700",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-491")
permit (
  principal in Group::"g-14730",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-492")
permit (
  principal in Group::"g-14760",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-493")
permit (
  principal in Group::"g-14790",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-494")
forbid (
  principal in Group::"g-14820",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-495")
permit (
  principal in Group::"g-14850",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-496")
permit (
  principal in Group::"g-14880",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-497")
permit (
  principal in Group::"g-14910",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-498")
permit (
  principal in Group::"g-14940",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-499")
forbid (
  principal in Group::"g-14970",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-500")
permit (
  principal in Group::"g-15000",
  action == Action::"invoke",
  resource
)
when { context.risk_score < 50 };
@id("policy-501")
permit (
  principal in Group::"g-15030",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-502")
permit (
  principal in Group::"g-15060",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-503")
permit (
  principal in Group::"g-15090",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-504")
forbid (
  principal in Group::"g-15120",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-505")
permit (
  principal in Group::"g-15150",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-506")
permit (
  principal in Group::"g-15180",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-507")
permit (
  principal in Group::"g-15210",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-508")
permit (
  principal in Group::"g-15240",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-509")
forbid (
  principal in Group::"g-15270",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-510")
permit (
  principal in Group::"g-15300",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-511")
permit (
  principal in Group::"g-15330",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-512")
permit (
  principal in Group::"g-15360",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-513")
permit (
  principal in Group::"g-15390",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-514")
forbid (
  principal in Group::"g-15420",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-515")
permit (
  principal in Group::"g-15450",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-516")
permit (
  principal in Group::"g-15480",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-517")
permit (
  principal in Group::"g-15510",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-518")
permit (
  principal in Group::"g-15540",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-519")
forbid (
  principal in Group::"g-15570",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-520")
permit (
  principal in Group::"g-15600",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-521")
permit (
  principal in Group::"g-15630",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-522")
permit (
  principal in Group::"g-15660",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-523")
permit (
  principal in Group::"g-15690",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-524")
forbid (
  principal in Group::"g-15720",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-525")
permit (
  principal in Group::"g-15750",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-526")
permit (
  principal in Group::"g-15780",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-527")
permit (
  principal in Group::"g-15810",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-528")
permit (
  principal in Group::"g-15840",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-529")
forbid (
  principal in Group::"g-15870",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-530")
permit (
  principal in Group::"g-15900",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-531")
permit (
  principal in Group::"g-15930",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-532")
permit (
  principal in Group::"g-15960",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-533")
permit (
  principal in Group::"g-15990",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-534")
forbid (
  principal in Group::"g-16020",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-535")
permit (
  principal in Group::"g-16050",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-536")
permit (
  principal in Group::"g-16080",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-537")
permit (
  principal in Group::"g-16110",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-538")
permit (
  principal in Group::"g-16140",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-539")
forbid (
  principal in Group::"g-16170",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-540")
permit (
  principal in Group::"g-16200",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-541")
permit (
  principal in Group::"g-16230",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-542")
permit (
  principal in Group::"g-16260",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-543")
permit (
  principal in Group::"g-16290",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-544")
forbid (
  principal in Group::"g-16320",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-545")
permit (
  principal in Group::"g-16350",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-546")
permit (
  principal in Group::"g-16380",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-547")
permit (
  principal in Group::"g-16410",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-548")
permit (
  principal in Group::"g-16440",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-549")
forbid (
  principal in Group::"g-16470",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-550")
permit (
  principal in Group::"g-16500",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-551")
permit (
  principal in Group::"g-16530",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-552")
permit (
  principal in Group::"g-16560",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-553")
permit (
  principal in Group::"g-16590",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-554")
forbid (
  principal in Group::"g-16620",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-555")
permit (
  principal in Group::"g-16650",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-556")
permit (
  principal in Group::"g-16680",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-557")
permit (
  principal in Group::"g-16710",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-558")
permit (
  principal in Group::"g-16740",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-559")
forbid (
  principal in Group::"g-16770",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-560")
permit (
  principal in Group::"g-16800",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-561")
permit (
  principal in Group::"g-16830",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-562")
permit (
  principal in Group::"g-16860",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-563")
permit (
  principal in Group::"g-16890",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-564")
forbid (
  principal in Group::"g-16920",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-565")
permit (
  principal in Group::"g-16950",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-566")
permit (
  principal in Group::"g-16980",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-567")
permit (
  principal in Group::"g-17010",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-568")
permit (
  principal in Group::"g-17040",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-569")
forbid (
  principal in Group::"g-17070",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-570")
permit (
  principal in Group::"g-17100",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-571")
permit (
  principal in Group::"g-17130",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-572")
permit (
  principal in Group::"g-17160",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-573")
permit (
  principal in Group::"g-17190",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-574")
forbid (
  principal in Group::"g-17220",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-575")
permit (
  principal in Group::"g-17250",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-576")
permit (
  principal in Group::"g-17280",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-577")
permit (
  principal in Group::"g-17310",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-578")
permit (
  principal in Group::"g-17340",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-579")
forbid (
  principal in Group::"g-17370",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-580")
permit (
  principal in Group::"g-17400",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-581")
permit (
  principal in Group::"g-17430",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-582")
permit (
  principal in Group::"g-17460",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-583")
permit (
  principal in Group::"g-17490",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-584")
forbid (
  principal in Group::"g-17520",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-585")
permit (
  principal in Group::"g-17550",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-586")
permit (
  principal in Group::"g-17580",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-587")
permit (
  principal in Group::"g-17610",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-588")
permit (
  principal in Group::"g-17640",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-589")
forbid (
  principal in Group::"g-17670",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-590")
permit (
  principal in Group::"g-17700",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-591")
permit (
  principal in Group::"g-17730",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-592")
permit (
  principal in Group::"g-17760",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-593")
permit (
  principal in Group::"g-17790",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-594")
forbid (
  principal in Group::"g-17820",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-595")
permit (
  principal in Group::"g-17850",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-596")
permit (
  principal in Group::"g-17880",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-597")
permit (
  principal in Group::"g-17910",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-598")
permit (
  principal in Group::"g-17940",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-599")
forbid (
  principal in Group::"g-17970",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-600")
permit (
  principal in Group::"g-18000",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-601")
permit (
  principal in Group::"g-18030",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-602")
permit (
  principal in Group::"g-18060",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-603")
permit (
  principal in Group::"g-18090",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-604")
forbid (
  principal in Group::"g-18120",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-605")
permit (
  principal in Group::"g-18150",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-606")
permit (
  principal in Group::"g-18180",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-607")
permit (
  principal in Group::"g-18210",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-608")
permit (
  principal in Group::"g-18240",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-609")
forbid (
  principal in Group::"g-18270",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-610")
permit (
  principal in Group::"g-18300",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-611")
permit (
  principal in Group::"g-18330",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-612")
permit (
  principal in Group::"g-18360",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-613")
permit (
  principal in Group::"g-18390",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-614")
forbid (
  principal in Group::"g-18420",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-615")
permit (
  principal in Group::"g-18450",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-616")
permit (
  principal in Group::"g-18480",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-617")
permit (
  principal in Group::"g-18510",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-618")
permit (
  principal in Group::"g-18540",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-619")
forbid (
  principal in Group::"g-18570",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-620")
permit (
  principal in Group::"g-18600",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-621")
permit (
  principal in Group::"g-18630",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-622")
permit (
  principal in Group::"g-18660",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-623")
permit (
  principal in Group::"g-18690",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-624")
forbid (
  principal in Group::"g-18720",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-625")
permit (
  principal in Group::"g-18750",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-626")
permit (
  principal in Group::"g-18780",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-627")
permit (
  principal in Group::"g-18810",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-628")
permit (
  principal in Group::"g-18840",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-629")
forbid (
  principal in Group::"g-18870",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-630")
permit (
  principal in Group::"g-18900",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-631")
permit (
  principal in Group::"g-18930",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-632")
permit (
  principal in Group::"g-18960",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-633")
permit (
  principal in Group::"g-18990",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-634")
forbid (
  principal in Group::"g-19020",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-635")
permit (
  principal in Group::"g-19050",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-636")
permit (
  principal in Group::"g-19080",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-637")
permit (
  principal in Group::"g-19110",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-638")
permit (
  principal in Group::"g-19140",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-639")
forbid (
  principal in Group::"g-19170",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-640")
permit (
  principal in Group::"g-19200",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-641")
permit (
  principal in Group::"g-19230",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-642")
permit (
  principal in Group::"g-19260",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-643")
permit (
  principal in Group::"g-19290",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-644")
forbid (
  principal in Group::"g-19320",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-645")
permit (
  principal in Group::"g-19350",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-646")
permit (
  principal in Group::"g-19380",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-647")
permit (
  principal in Group::"g-19410",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-648")
permit (
  principal in Group::"g-19440",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-649")
forbid (
  principal in Group::"g-19470",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-650")
permit (
  principal in Group::"g-19500",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-651")
permit (
  principal in Group::"g-19530",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-652")
permit (
  principal in Group::"g-19560",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-653")
permit (
  principal in Group::"g-19590",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-654")
forbid (
  principal in Group::"g-19620",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-655")
permit (
  principal in Group::"g-19650",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-656")
permit (
  principal in Group::"g-19680",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-657")
permit (
  principal in Group::"g-19710",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-658")
permit (
  principal in Group::"g-19740",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-659")
forbid (
  principal in Group::"g-19770",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-660")
permit (
  principal in Group::"g-19800",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-661")
permit (
  principal in Group::"g-19830",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-662")
permit (
  principal in Group::"g-19860",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-663")
permit (
  principal in Group::"g-19890",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-664")
forbid (
  principal in Group::"g-19920",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-665")
permit (
  principal in Group::"g-19950",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-666")
permit (
  principal in Group::"g-19980",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-667")
permit (
  principal in Group::"g-20010",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-668")
permit (
  principal in Group::"g-20040",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-669")
forbid (
  principal in Group::"g-20070",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-670")
permit (
  principal in Group::"g-20100",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-671")
permit (
  principal in Group::"g-20130",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-672")
permit (
  principal in Group::"g-20160",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-673")
permit (
  principal in Group::"g-20190",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-674")
forbid (
  principal in Group::"g-20220",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-675")
permit (
  principal in Group::"g-20250",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-676")
permit (
  principal in Group::"g-20280",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-677")
permit (
  principal in Group::"g-20310",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-678")
permit (
  principal in Group::"g-20340",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-679")
forbid (
  principal in Group::"g-20370",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-680")
permit (
  principal in Group::"g-20400",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-681")
permit (
  principal in Group::"g-20430",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-682")
permit (
  principal in Group::"g-20460",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-683")
permit (
  principal in Group::"g-20490",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-684")
forbid (
  principal in Group::"g-20520",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-685")
permit (
  principal in Group::"g-20550",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-686")
permit (
  principal in Group::"g-20580",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-687")
permit (
  principal in Group::"g-20610",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-688")
permit (
  principal in Group::"g-20640",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-689")
forbid (
  principal in Group::"g-20670",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-690")
permit (
  principal in Group::"g-20700",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-691")
permit (
  principal in Group::"g-20730",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-692")
permit (
  principal in Group::"g-20760",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-693")
permit (
  principal in Group::"g-20790",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-694")
forbid (
  principal in Group::"g-20820",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-695")
permit (
  principal in Group::"g-20850",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-696")
permit (
  principal in Group::"g-20880",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-697")
permit (
  principal in Group::"g-20910",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-698")
permit (
  principal in Group::"g-20940",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-699")
forbid (
  principal in Group::"g-20970",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-700")
permit (
  principal in Group::"g-21000",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-701")
permit (
  principal in Group::"g-21030",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-702")
permit (
  principal in Group::"g-21060",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-703")
permit (
  principal in Group::"g-21090",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-704")
forbid (
  principal in Group::"g-21120",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-705")
permit (
  principal in Group::"g-21150",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-706")
permit (
  principal in Group::"g-21180",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-707")
permit (
  principal in Group::"g-21210",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-708")
permit (
  principal in Group::"g-21240",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-709")
forbid (
  principal in Group::"g-21270",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-710")
permit (
  principal in Group::"g-21300",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-711")
permit (
  principal in Group::"g-21330",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-712")
permit (
  principal in Group::"g-21360",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-713")
permit (
  principal in Group::"g-21390",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-714")
forbid (
  principal in Group::"g-21420",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-715")
permit (
  principal in Group::"g-21450",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-716")
permit (
  principal in Group::"g-21480",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-717")
permit (
  principal in Group::"g-21510",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-718")
permit (
  principal in Group::"g-21540",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-719")
forbid (
  principal in Group::"g-21570",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-720")
permit (
  principal in Group::"g-21600",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-721")
permit (
  principal in Group::"g-21630",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-722")
permit (
  principal in Group::"g-21660",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-723")
permit (
  principal in Group::"g-21690",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-724")
forbid (
  principal in Group::"g-21720",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-725")
permit (
  principal in Group::"g-21750",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-726")
permit (
  principal in Group::"g-21780",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-727")
permit (
  principal in Group::"g-21810",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-728")
permit (
  principal in Group::"g-21840",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-729")
forbid (
  principal in Group::"g-21870",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-730")
permit (
  principal in Group::"g-21900",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-731")
permit (
  principal in Group::"g-21930",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-732")
permit (
  principal in Group::"g-21960",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-733")
permit (
  principal in Group::"g-21990",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-734")
forbid (
  principal in Group::"g-22020",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-735")
permit (
  principal in Group::"g-22050",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-736")
permit (
  principal in Group::"g-22080",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-737")
permit (
  principal in Group::"g-22110",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-738")
permit (
  principal in Group::"g-22140",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-739")
forbid (
  principal in Group::"g-22170",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-740")
permit (
  principal in Group::"g-22200",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-741")
permit (
  principal in Group::"g-22230",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-742")
permit (
  principal in Group::"g-22260",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-743")
permit (
  principal in Group::"g-22290",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-744")
forbid (
  principal in Group::"g-22320",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-745")
permit (
  principal in Group::"g-22350",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-746")
permit (
  principal in Group::"g-22380",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-747")
permit (
  principal in Group::"g-22410",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-748")
permit (
  principal in Group::"g-22440",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-749")
forbid (
  principal in Group::"g-22470",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-750")
permit (
  principal in Group::"g-22500",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-751")
permit (
  principal in Group::"g-22530",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-752")
permit (
  principal in Group::"g-22560",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-753")
permit (
  principal in Group::"g-22590",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-754")
forbid (
  principal in Group::"g-22620",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-755")
permit (
  principal in Group::"g-22650",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-756")
permit (
  principal in Group::"g-22680",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-757")
permit (
  principal in Group::"g-22710",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-758")
permit (
  principal in Group::"g-22740",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-759")
forbid (
  principal in Group::"g-22770",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-760")
permit (
  principal in Group::"g-22800",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-761")
permit (
  principal in Group::"g-22830",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-762")
permit (
  principal in Group::"g-22860",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-763")
permit (
  principal in Group::"g-22890",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-764")
forbid (
  principal in Group::"g-22920",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-765")
permit (
  principal in Group::"g-22950",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-766")
permit (
  principal in Group::"g-22980",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-767")
permit (
  principal in Group::"g-23010",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-768")
permit (
  principal in Group::"g-23040",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-769")
forbid (
  principal in Group::"g-23070",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-770")
permit (
  principal in Group::"g-23100",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-771")
permit (
  principal in Group::"g-23130",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-772")
permit (
  principal in Group::"g-23160",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-773")
permit (
  principal in Group::"g-23190",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-774")
forbid (
  principal in Group::"g-23220",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-775")
permit (
  principal in Group::"g-23250",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-776")
permit (
  principal in Group::"g-23280",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-777")
permit (
  principal in Group::"g-23310",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-778")
permit (
  principal in Group::"g-23340",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-779")
forbid (
  principal in Group::"g-23370",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-780")
permit (
  principal in Group::"g-23400",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-781")
permit (
  principal in Group::"g-23430",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-782")
permit (
  principal in Group::"g-23460",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-783")
permit (
  principal in Group::"g-23490",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-784")
forbid (
  principal in Group::"g-23520",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-785")
permit (
  principal in Group::"g-23550",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-786")
permit (
  principal in Group::"g-23580",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-787")
permit (
  principal in Group::"g-23610",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-788")
permit (
  principal in Group::"g-23640",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-789")
forbid (
  principal in Group::"g-23670",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-790")
permit (
  principal in Group::"g-23700",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-791")
permit (
  principal in Group::"g-23730",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-792")
permit (
  principal in Group::"g-23760",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-793")
permit (
  principal in Group::"g-23790",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-794")
forbid (
  principal in Group::"g-23820",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-795")
permit (
  principal in Group::"g-23850",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-796")
permit (
  principal in Group::"g-23880",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-797")
permit (
  principal in Group::"g-23910",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-798")
permit (
  principal in Group::"g-23940",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-799")
forbid (
  principal in Group::"g-23970",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-800")
permit (
  principal in Group::"g-24000",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-801")
permit (
  principal in Group::"g-24030",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-802")
permit (
  principal in Group::"g-24060",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-803")
permit (
  principal in Group::"g-24090",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-804")
forbid (
  principal in Group::"g-24120",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-805")
permit (
  principal in Group::"g-24150",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-806")
permit (
  principal in Group::"g-24180",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-807")
permit (
  principal in Group::"g-24210",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-808")
permit (
  principal in Group::"g-24240",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-809")
forbid (
  principal in Group::"g-24270",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-810")
permit (
  principal in Group::"g-24300",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-811")
permit (
  principal in Group::"g-24330",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-812")
permit (
  principal in Group::"g-24360",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-813")
permit (
  principal in Group::"g-24390",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-814")
forbid (
  principal in Group::"g-24420",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-815")
permit (
  principal in Group::"g-24450",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-816")
permit (
  principal in Group::"g-24480",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-817")
permit (
  principal in Group::"g-24510",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-818")
permit (
  principal in Group::"g-24540",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-819")
forbid (
  principal in Group::"g-24570",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-820")
permit (
  principal in Group::"g-24600",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-821")
permit (
  principal in Group::"g-24630",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-822")
permit (
  principal in Group::"g-24660",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-823")
permit (
  principal in Group::"g-24690",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-824")
forbid (
  principal in Group::"g-24720",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-825")
permit (
  principal in Group::"g-24750",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-826")
permit (
  principal in Group::"g-24780",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-827")
permit (
  principal in Group::"g-24810",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-828")
permit (
  principal in Group::"g-24840",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-829")
forbid (
  principal in Group::"g-24870",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-830")
permit (
  principal in Group::"g-24900",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-831")
permit (
  principal in Group::"g-24930",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-832")
permit (
  principal in Group::"g-24960",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-833")
permit (
  principal in Group::"g-24990",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-834")
forbid (
  principal in Group::"g-25020",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-835")
permit (
  principal in Group::"g-25050",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-836")
permit (
  principal in Group::"g-25080",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-837")
permit (
  principal in Group::"g-25110",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-838")
permit (
  principal in Group::"g-25140",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-839")
forbid (
  principal in Group::"g-25170",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-840")
permit (
  principal in Group::"g-25200",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-841")
permit (
  principal in Group::"g-25230",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-842")
permit (
  principal in Group::"g-25260",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-843")
permit (
  principal in Group::"g-25290",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-844")
forbid (
  principal in Group::"g-25320",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-845")
permit (
  principal in Group::"g-25350",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-846")
permit (
  principal in Group::"g-25380",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-847")
permit (
  principal in Group::"g-25410",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-848")
permit (
  principal in Group::"g-25440",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-849")
forbid (
  principal in Group::"g-25470",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-850")
permit (
  principal in Group::"g-25500",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-851")
permit (
  principal in Group::"g-25530",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-852")
permit (
  principal in Group::"g-25560",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-853")
permit (
  principal in Group::"g-25590",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-854")
forbid (
  principal in Group::"g-25620",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-855")
permit (
  principal in Group::"g-25650",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-856")
permit (
  principal in Group::"g-25680",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-857")
permit (
  principal in Group::"g-25710",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-858")
permit (
  principal in Group::"g-25740",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-859")
forbid (
  principal in Group::"g-25770",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-860")
permit (
  principal in Group::"g-25800",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-861")
permit (
  principal in Group::"g-25830",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-862")
permit (
  principal in Group::"g-25860",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-863")
permit (
  principal in Group::"g-25890",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-864")
forbid (
  principal in Group::"g-25920",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-865")
permit (
  principal in Group::"g-25950",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-866")
permit (
  principal in Group::"g-25980",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-867")
permit (
  principal in Group::"g-26010",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-868")
permit (
  principal in Group::"g-26040",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-869")
forbid (
  principal in Group::"g-26070",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-870")
permit (
  principal in Group::"g-26100",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-871")
permit (
  principal in Group::"g-26130",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-872")
permit (
  principal in Group::"g-26160",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-873")
permit (
  principal in Group::"g-26190",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-874")
forbid (
  principal in Group::"g-26220",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-875")
permit (
  principal in Group::"g-26250",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-876")
permit (
  principal in Group::"g-26280",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-877")
permit (
  principal in Group::"g-26310",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-878")
permit (
  principal in Group::"g-26340",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-879")
forbid (
  principal in Group::"g-26370",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-880")
permit (
  principal in Group::"g-26400",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-881")
permit (
  principal in Group::"g-26430",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-882")
permit (
  principal in Group::"g-26460",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-883")
permit (
  principal in Group::"g-26490",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-884")
forbid (
  principal in Group::"g-26520",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-885")
permit (
  principal in Group::"g-26550",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-886")
permit (
  principal in Group::"g-26580",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-887")
permit (
  principal in Group::"g-26610",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-888")
permit (
  principal in Group::"g-26640",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-889")
forbid (
  principal in Group::"g-26670",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-890")
permit (
  principal in Group::"g-26700",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-891")
permit (
  principal in Group::"g-26730",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-892")
permit (
  principal in Group::"g-26760",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-893")
permit (
  principal in Group::"g-26790",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-894")
forbid (
  principal in Group::"g-26820",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-895")
permit (
  principal in Group::"g-26850",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-896")
permit (
  principal in Group::"g-26880",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-897")
permit (
  principal in Group::"g-26910",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-898")
permit (
  principal in Group::"g-26940",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-899")
forbid (
  principal in Group::"g-26970",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-900")
permit (
  principal in Group::"g-27000",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-901")
permit (
  principal in Group::"g-27030",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-902")
permit (
  principal in Group::"g-27060",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-903")
permit (
  principal in Group::"g-27090",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-904")
forbid (
  principal in Group::"g-27120",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-905")
permit (
  principal in Group::"g-27150",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-906")
permit (
  principal in Group::"g-27180",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-907")
permit (
  principal in Group::"g-27210",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-908")
permit (
  principal in Group::"g-27240",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-909")
forbid (
  principal in Group::"g-27270",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-910")
permit (
  principal in Group::"g-27300",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-911")
permit (
  principal in Group::"g-27330",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-912")
permit (
  principal in Group::"g-27360",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-913")
permit (
  principal in Group::"g-27390",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-914")
forbid (
  principal in Group::"g-27420",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-915")
permit (
  principal in Group::"g-27450",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-916")
permit (
  principal in Group::"g-27480",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-917")
permit (
  principal in Group::"g-27510",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-918")
permit (
  principal in Group::"g-27540",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-919")
forbid (
  principal in Group::"g-27570",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-920")
permit (
  principal in Group::"g-27600",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-921")
permit (
  principal in Group::"g-27630",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-922")
permit (
  principal in Group::"g-27660",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-923")
permit (
  principal in Group::"g-27690",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-924")
forbid (
  principal in Group::"g-27720",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-925")
permit (
  principal in Group::"g-27750",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-926")
permit (
  principal in Group::"g-27780",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-927")
permit (
  principal in Group::"g-27810",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-928")
permit (
  principal in Group::"g-27840",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-929")
forbid (
  principal in Group::"g-27870",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-930")
permit (
  principal in Group::"g-27900",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-931")
permit (
  principal in Group::"g-27930",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-932")
permit (
  principal in Group::"g-27960",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-933")
permit (
  principal in Group::"g-27990",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-934")
forbid (
  principal in Group::"g-28020",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-935")
permit (
  principal in Group::"g-28050",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-936")
permit (
  principal in Group::"g-28080",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-937")
permit (
  principal in Group::"g-28110",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-938")
permit (
  principal in Group::"g-28140",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-939")
forbid (
  principal in Group::"g-28170",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-940")
permit (
  principal in Group::"g-28200",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-941")
permit (
  principal in Group::"g-28230",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-942")
permit (
  principal in Group::"g-28260",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-943")
permit (
  principal in Group::"g-28290",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-944")
forbid (
  principal in Group::"g-28320",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-945")
permit (
  principal in Group::"g-28350",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-946")
permit (
  principal in Group::"g-28380",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-947")
permit (
  principal in Group::"g-28410",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-948")
permit (
  principal in Group::"g-28440",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-949")
forbid (
  principal in Group::"g-28470",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-950")
permit (
  principal in Group::"g-28500",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-951")
permit (
  principal in Group::"g-28530",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-952")
permit (
  principal in Group::"g-28560",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-953")
permit (
  principal in Group::"g-28590",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-954")
forbid (
  principal in Group::"g-28620",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-955")
permit (
  principal in Group::"g-28650",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-956")
permit (
  principal in Group::"g-28680",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-957")
permit (
  principal in Group::"g-28710",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-958")
permit (
  principal in Group::"g-28740",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-959")
forbid (
  principal in Group::"g-28770",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-960")
permit (
  principal in Group::"g-28800",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-961")
permit (
  principal in Group::"g-28830",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-962")
permit (
  principal in Group::"g-28860",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-963")
permit (
  principal in Group::"g-28890",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-964")
forbid (
  principal in Group::"g-28920",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-965")
permit (
  principal in Group::"g-28950",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-966")
permit (
  principal in Group::"g-28980",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-967")
permit (
  principal in Group::"g-29010",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-968")
permit (
  principal in Group::"g-29040",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-969")
forbid (
  principal in Group::"g-29070",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-970")
permit (
  principal in Group::"g-29100",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-971")
permit (
  principal in Group::"g-29130",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-972")
permit (
  principal in Group::"g-29160",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-973")
permit (
  principal in Group::"g-29190",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-974")
forbid (
  principal in Group::"g-29220",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-975")
permit (
  principal in Group::"g-29250",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-976")
permit (
  principal in Group::"g-29280",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-977")
permit (
  principal in Group::"g-29310",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-978")
permit (
  principal in Group::"g-29340",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-979")
forbid (
  principal in Group::"g-29370",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
@id("policy-980")
permit (
  principal in Group::"g-29400",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 60 };
@id("policy-981")
permit (
  principal in Group::"g-29430",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 61 };
@id("policy-982")
permit (
  principal in Group::"g-29460",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 62 };
@id("policy-983")
permit (
  principal in Group::"g-29490",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 63 };
@id("policy-984")
forbid (
  principal in Group::"g-29520",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 64 };
@id("policy-985")
permit (
  principal in Group::"g-29550",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 65 };
@id("policy-986")
permit (
  principal in Group::"g-29580",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 66 };
@id("policy-987")
permit (
  principal in Group::"g-29610",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 67 };
@id("policy-988")
permit (
  principal in Group::"g-29640",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 68 };
@id("policy-989")
forbid (
  principal in Group::"g-29670",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 69 };
@id("policy-990")
permit (
  principal in Group::"g-29700",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 70 };
@id("policy-991")
permit (
  principal in Group::"g-29730",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 71 };
@id("policy-992")
permit (
  principal in Group::"g-29760",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 72 };
@id("policy-993")
permit (
  principal in Group::"g-29790",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 73 };
@id("policy-994")
forbid (
  principal in Group::"g-29820",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 74 };
@id("policy-995")
permit (
  principal in Group::"g-29850",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 75 };
@id("policy-996")
permit (
  principal in Group::"g-29880",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 76 };
@id("policy-997")
permit (
  principal in Group::"g-29910",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 77 };
@id("policy-998")
permit (
  principal in Group::"g-29940",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 78 };
@id("policy-999")
forbid (
  principal in Group::"g-29970",
  action == Action::"invoke",
  resource
)
when { context.risk_score > 79 };
