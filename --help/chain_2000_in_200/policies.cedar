@id("policy-0")
permit (principal, action, resource)
when { Group::"g-0" in Group::"g-1999" };
@id("policy-1")
permit (principal, action, resource)
when { Group::"g-10" in Group::"g-1999" };
@id("policy-2")
permit (principal, action, resource)
when { Group::"g-20" in Group::"g-1999" };
@id("policy-3")
permit (principal, action, resource)
when { Group::"g-30" in Group::"g-1999" };
@id("policy-4")
permit (principal, action, resource)
when { Group::"g-40" in Group::"g-1999" };
@id("policy-5")
permit (principal, action, resource)
when { Group::"g-50" in Group::"g-1999" };
@id("policy-6")
permit (principal, action, resource)
when { Group::"g-60" in Group::"g-1999" };
@id("policy-7")
permit (principal, action, resource)
when { Group::"g-70" in Group::"g-1999" };
@id("policy-8")
permit (principal, action, resource)
when { Group::"g-80" in Group::"g-1999" };
@id("policy-9")
permit (principal, action, resource)
when { Group::"g-90" in Group::"g-1999" };
@id("policy-10")
permit (principal, action, resource)
when { Group::"g-100" in Group::"g-1999" };
@id("policy-11")
permit (principal, action, resource)
when { Group::"g-110" in Group::"g-1999" };
@id("policy-12")
permit (principal, action, resource)
when { Group::"g-120" in Group::"g-1999" };
@id("policy-13")
permit (principal, action, resource)
when { Group::"g-130" in Group::"g-1999" };
@id("policy-14")
permit (principal, action, resource)
when { Group::"g-140" in Group::"g-1999" };
@id("policy-15")
permit (principal, action, resource)
when { Group::"g-150" in Group::"g-1999" };
@id("policy-16")
permit (principal, action, resource)
when { Group::"g-160" in Group::"g-1999" };
@id("policy-17")
permit (principal, action, resource)
when { Group::"g-170" in Group::"g-1999" };
@id("policy-18")
permit (principal, action, resource)
when { Group::"g-180" in Group::"g-1999" };
@id("policy-19")
permit (principal, action, resource)
when { Group::"g-190" in Group::"g-1999" };
@id("policy-20")
permit (principal, action, resource)
when { Group::"g-200" in Group::"g-1999" };
@id("policy-21")
permit (principal, action, resource)
when { Group::"g-210" in Group::"g-1999" };
@id("policy-22")
permit (principal, action, resource)
when { Group::"g-220" in Group::"g-1999" };
@id("policy-23")
permit (principal, action, resource)
when { Group::"g-230" in Group::"g-1999" };
@id("policy-24")
permit (principal, action, resource)
when { Group::"g-240" in Group::"g-1999" };
@id("policy-25")
permit (principal, action, resource)
when { Group::"g-250" in Group::"g-1999" };
@id("policy-26")
permit (principal, action, resource)
when { Group::"g-260" in Group::"g-1999" };
@id("policy-27")
permit (principal, action, resource)
when { Group::"g-270" in Group::"g-1999" };
@id("policy-28")
permit (principal, action, resource)
when { Group::"g-280" in Group::"g-1999" };
@id("policy-29")
permit (principal, action, resource)
when { Group::"g-290" in Group::"g-1999" };
@id("policy-30")
permit (principal, action, resource)
when { Group::"g-300" in Group::"g-1999" };
@id("policy-31")
permit (principal, action, resource)
when { Group::"g-310" in Group::"g-1999" };
@id("policy-32")
permit (principal, action, resource)
when { Group::"g-320" in Group::"g-1999" };
@id("policy-33")
permit (principal, action, resource)
when { Group::"g-330" in Group::"g-1999" };
@id("policy-34")
permit (principal, action, resource)
when { Group::"g-340" in Group::"g-1999" };
@id("policy-35")
permit (principal, action, resource)
when { Group::"g-350" in Group::"g-1999" };
@id("policy-36")
permit (principal, action, resource)
when { Group::"g-360" in Group::"g-1999" };
@id("policy-37")
permit (principal, action, resource)
when { Group::"g-370" in Group::"g-1999" };
@id("policy-38")
permit (principal, action, resource)
when { Group::"g-380" in Group::"g-1999" };
@id("policy-39")
permit (principal, action, resource)
when { Group::"g-390" in Group::"g-1999" };
@id("policy-40")
permit (principal, action, resource)
when { Group::"g-400" in Group::"g-1999" };
@id("policy-41")
permit (principal, action, resource)
when { Group::"g-410" in Group::"g-1999" };
@id("policy-42")
permit (principal, action, resource)
when { Group::"g-420" in Group::"g-1999" };
@id("policy-43")
permit (principal, action, resource)
when { Group::"g-430" in Group::"g-1999" };
@id("policy-44")
permit (principal, action, resource)
when { Group::"g-440" in Group::"g-1999" };
@id("policy-45")
permit (principal, action, resource)
when { Group::"g-450" in Group::"g-1999" };
@id("policy-46")
permit (principal, action, resource)
when { Group::"g-460" in Group::"g-1999" };
@id("policy-47")
permit (principal, action, resource)
when { Group::"g-470" in Group::"g-1999" };
@id("policy-48")
permit (principal, action, resource)
when { Group::"g-480" in Group::"g-1999" };
@id("policy-49")
permit (principal, action, resource)
when { Group::"g-490" in Group::"g-1999" };
@id("policy-50")
permit (principal, action, resource)
when { Group::"g-500" in Group::"g-1999" };
@id("policy-51")
permit (principal, action, resource)
when { Group::"g-510" in Group::"g-1999" };
@id("policy-52")
permit (principal, action, resource)
when { Group::"g-520" in Group::"g-1999" };
@id("policy-53")
permit (principal, action, resource)
when { Group::"g-530" in Group::"g-1999" };
@id("policy-54")
permit (principal, action, resource)
when { Group::"g-540" in Group::"g-1999" };
@id("policy-55")
permit (principal, action, resource)
when { Group::"g-550" in Group::"g-1999" };
@id("policy-56")
permit (principal, action, resource)
when { Group::"g-560" in Group::"g-1999" };
@id("policy-57")
permit (principal, action, resource)
when { Group::"g-570" in Group::"g-1999" };
@id("policy-58")
permit (principal, action, resource)
when { Group::"g-580" in Group::"g-1999" };
@id("policy-59")
permit (principal, action, resource)
when { Group::"g-590" in Group::"g-1999" };
@id("policy-60")
permit (principal, action, resource)
when { Group::"g-600" in Group::"g-1999" };
@id("policy-61")
permit (principal, action, resource)
when { Group::"g-610" in Group::"g-1999" };
@id("policy-62")
permit (principal, action, resource)
when { Group::"g-620" in Group::"g-1999" };
@id("policy-63")
permit (principal, action, resource)
when { Group::"g-630" in Group::"g-1999" };
@id("policy-64")
permit (principal, action, resource)
when { Group::"g-640" in Group::"g-1999" };
@id("policy-65")
permit (principal, action, resource)
when { Group::"g-650" in Group::"g-1999" };
@id("policy-66")
permit (principal, action, resource)
when { Group::"g-660" in Group::"g-1999" };
@id("policy-67")
permit (principal, action, resource)
when { Group::"g-670" in Group::"g-1999" };
@id("policy-68")
permit (principal, action, resource)
when { Group::"g-680" in Group::"g-1999" };
@id("policy-69")
permit (principal, action, resource)
when { Group::"g-690" in Group::"g-1999" };
@id("policy-70")
permit (principal, action, resource)
when { Group::"g-700" in Group::"g-1999" };
@id("policy-71")
permit (principal, action, resource)
when { Group::"g-710" in Group::"g-1999" };
@id("policy-72")
permit (principal, action, resource)
when { Group::"g-720" in Group::"g-1999" };
@id("policy-73")
permit (principal, action, resource)
when { Group::"g-730" in Group::"g-1999" };
@id("policy-74")
permit (principal, action, resource)
when { Group::"g-740" in Group::"g-1999" };
@id("policy-75")
permit (principal, action, resource)
when { Group::"g-750" in Group::"g-1999" };
@id("policy-76")
permit (principal, action, resource)
when { Group::"g-760" in Group::"g-1999" };
@id("policy-77")
permit (principal, action, resource)
when { Group::"g-770" in Group::"g-1999" };
@id("policy-78")
permit (principal, action, resource)
when { Group::"g-780" in Group::"g-1999" };
@id("policy-79")
permit (principal, action, resource)
when { Group::"g-790" in Group::"g-1999" };
@id("policy-80")
permit (principal, action, resource)
when { Group::"g-800" in Group::"g-1999" };
@id("policy-81")
permit (principal, action, resource)
when { Group::"g-810" in Group::"g-1999" };
@id("policy-82")
permit (principal, action, resource)
when { Group::"g-820" in Group::"g-1999" };
@id("policy-83")
permit (principal, action, resource)
when { Group::"g-830" in Group::"g-1999" };
@id("policy-84")
permit (principal, action, resource)
when { Group::"g-840" in Group::"g-1999" };
@id("policy-85")
permit (principal, action, resource)
when { Group::"g-850" in Group::"g-1999" };
@id("policy-86")
permit (principal, action, resource)
when { Group::"g-860" in Group::"g-1999" };
@id("policy-87")
permit (principal, action, resource)
when { Group::"g-870" in Group::"g-1999" };
@id("policy-88")
permit (principal, action, resource)
when { Group::"g-880" in Group::"g-1999" };
@id("policy-89")
permit (principal, action, resource)
when { Group::"g-890" in Group::"g-1999" };
@id("policy-90")
permit (principal, action, resource)
when { Group::"g-900" in Group::"g-1999" };
@id("policy-91")
permit (principal, action, resource)
when { Group::"g-910" in Group::"g-1999" };
@id("policy-92")
permit (principal, action, resource)
when { Group::"g-920" in Group::"g-1999" };
@id("policy-93")
permit (principal, action, resource)
when { Group::"g-930" in Group::"g-1999" };
@id("policy-94")
permit (principal, action, resource)
when { Group::"g-940" in Group::"g-1999" };
@id("policy-95")
permit (principal, action, resource)
when { Group::"g-950" in Group::"g-1999" };
@id("policy-96")
permit (principal, action, resource)
when { Group::"g-960" in Group::"g-1999" };
@id("policy-97")
permit (principal, action, resource)
when { Group::"g-970" in Group::"g-1999" };
@id("policy-98")
permit (principal, action, resource)
when { Group::"g-980" in Group::"g-1999" };
@id("policy-99")
permit (principal, action, resource)
when { Group::"g-990" in Group::"g-1999" };
@id("policy-100")
permit (principal, action, resource)
when { Group::"g-1000" in Group::"g-1999" };
@id("policy-101")
permit (principal, action, resource)
when { Group::"g-1010" in Group::"g-1999" };
@id("policy-102")
permit (principal, action, resource)
when { Group::"g-1020" in Group::"g-1999" };
@id("policy-103")
permit (principal, action, resource)
when { Group::"g-1030" in Group::"g-1999" };
@id("policy-104")
permit (principal, action, resource)
when { Group::"g-1040" in Group::"g-1999" };
@id("policy-105")
permit (principal, action, resource)
when { Group::"g-1050" in Group::"g-1999" };
@id("policy-106")
permit (principal, action, resource)
when { Group::"g-1060" in Group::"g-1999" };
@id("policy-107")
permit (principal, action, resource)
when { Group::"g-1070" in Group::"g-1999" };
@id("policy-108")
permit (principal, action, resource)
when { Group::"g-1080" in Group::"g-1999" };
@id("policy-109")
permit (principal, action, resource)
when { Group::"g-1090" in Group::"g-1999" };
@id("policy-110")
permit (principal, action, resource)
when { Group::"g-1100" in Group::"g-1999" };
@id("policy-111")
permit (principal, action, resource)
when { Group::"g-1110" in Group::"g-1999" };
@id("policy-112")
permit (principal, action, resource)
when { Group::"g-1120" in Group::"g-1999" };
@id("policy-113")
permit (principal, action, resource)
when { Group::"g-1130" in Group::"g-1999" };
@id("policy-114")
permit (principal, action, resource)
when { Group::"g-1140" in Group::"g-1999" };
@id("policy-115")
permit (principal, action, resource)
when { Group::"g-1150" in Group::"g-1999" };
@id("policy-116")
permit (principal, action, resource)
when { Group::"g-1160" in Group::"g-1999" };
@id("policy-117")
permit (principal, action, resource)
when { Group::"g-1170" in Group::"g-1999" };
@id("policy-118")
permit (principal, action, resource)
when { Group::"g-1180" in Group::"g-1999" };
@id("policy-119")
permit (principal, action, resource)
when { Group::"g-1190" in Group::"g-1999" };
@id("policy-120")
permit (principal, action, resource)
when { Group::"g-1200" in Group::"g-1999" };
@id("policy-121")
permit (principal, action, resource)
when { Group::"g-1210" in Group::"g-1999" };
@id("policy-122")
permit (principal, action, resource)
when { Group::"g-1220" in Group::"g-1999" };
@id("policy-123")
permit (principal, action, resource)
when { Group::"g-1230" in Group::"g-1999" };
@id("policy-124")
permit (principal, action, resource)
when { Group::"g-1240" in Group::"g-1999" };
@id("policy-125")
permit (principal, action, resource)
when { Group::"g-1250" in Group::"g-1999" };
@id("policy-126")
permit (principal, action, resource)
when { Group::"g-1260" in Group::"g-1999" };
@id("policy-127")
permit (principal, action, resource)
when { Group::"g-1270" in Group::"g-1999" };
@id("policy-128")
permit (principal, action, resource)
when { Group::"g-1280" in Group::"g-1999" };
@id("policy-129")
permit (principal, action, resource)
when { Group::"g-1290" in Group::"g-1999" };
@id("policy-130")
permit (principal, action, resource)
when { Group::"g-1300" in Group::"g-1999" };
@id("policy-131")
permit (principal, action, resource)
when { Group::"g-1310" in Group::"g-1999" };
@id("policy-132")
permit (principal, action, resource)
when { Group::"g-1320" in Group::"g-1999" };
@id("policy-133")
permit (principal, action, resource)
when { Group::"g-1330" in Group::"g-1999" };
@id("policy-134")
permit (principal, action, resource)
when { Group::"g-1340" in Group::"g-1999" };
@id("policy-135")
permit (principal, action, resource)
when { Group::"g-1350" in Group::"g-1999" };
@id("policy-136")
permit (principal, action, resource)
when { Group::"g-1360" in Group::"g-1999" };
@id("policy-137")
permit (principal, action, resource)
when { Group::"g-1370" in Group::"g-1999" };
@id("policy-138")
permit (principal, action, resource)
when { Group::"g-1380" in Group::"g-1999" };
@id("policy-139")
permit (principal, action, resource)
when { Group::"g-1390" in Group::"g-1999" };
@id("policy-140")
permit (principal, action, resource)
when { Group::"g-1400" in Group::"g-1999" };
@id("policy-141")
permit (principal, action, resource)
when { Group::"g-1410" in Group::"g-1999" };
@id("policy-142")
permit (principal, action, resource)
when { Group::"g-1420" in Group::"g-1999" };
@id("policy-143")
permit (principal, action, resource)
when { Group::"g-1430" in Group::"g-1999" };
@id("policy-144")
permit (principal, action, resource)
when { Group::"g-1440" in Group::"g-1999" };
@id("policy-145")
permit (principal, action, resource)
when { Group::"g-1450" in Group::"g-1999" };
@id("policy-146")
permit (principal, action, resource)
when { Group::"g-1460" in Group::"g-1999" };
@id("policy-147")
permit (principal, action, resource)
when { Group::"g-1470" in Group::"g-1999" };
@id("policy-148")
permit (principal, action, resource)
when { Group::"g-1480" in Group::"g-1999" };
@id("policy-149")
permit (principal, action, resource)
when { Group::"g-1490" in Group::"g-1999" };
@id("policy-150")
permit (principal, action, resource)
when { Group::"g-1500" in Group::"g-1999" };
@id("policy-151")
permit (principal, action, resource)
when { Group::"g-1510" in Group::"g-1999" };
@id("policy-152")
permit (principal, action, resource)
when { Group::"g-1520" in Group::"g-1999" };
@id("policy-153")
permit (principal, action, resource)
when { Group::"g-1530" in Group::"g-1999" };
@id("policy-154")
permit (principal, action, resource)
when { Group::"g-1540" in Group::"g-1999" };
@id("policy-155")
permit (principal, action, resource)
when { Group::"g-1550" in Group::"g-1999" };
@id("policy-156")
permit (principal, action, resource)
when { Group::"g-1560" in Group::"g-1999" };
@id("policy-157")
permit (principal, action, resource)
when { Group::"g-1570" in Group::"g-1999" };
@id("policy-158")
permit (principal, action, resource)
when { Group::"g-1580" in Group::"g-1999" };
@id("policy-159")
permit (principal, action, resource)
when { Group::"g-1590" in Group::"g-1999" };
@id("policy-160")
permit (principal, action, resource)
when { Group::"g-1600" in Group::"g-1999" };
@id("policy-161")
permit (principal, action, resource)
when { Group::"g-1610" in Group::"g-1999" };
@id("policy-162")
permit (principal, action, resource)
when { Group::"g-1620" in Group::"g-1999" };
@id("policy-163")
permit (principal, action, resource)
when { Group::"g-1630" in Group::"g-1999" };
@id("policy-164")
permit (principal, action, resource)
when { Group::"g-1640" in Group::"g-1999" };
@id("policy-165")
permit (principal, action, resource)
when { Group::"g-1650" in Group::"g-1999" };
@id("policy-166")
permit (principal, action, resource)
when { Group::"g-1660" in Group::"g-1999" };
@id("policy-167")
permit (principal, action, resource)
when { Group::"g-1670" in Group::"g-1999" };
@id("policy-168")
permit (principal, action, resource)
when { Group::"g-1680" in Group::"g-1999" };
@id("policy-169")
permit (principal, action, resource)
when { Group::"g-1690" in Group::"g-1999" };
@id("policy-170")
permit (principal, action, resource)
when { Group::"g-1700" in Group::"g-1999" };
@id("policy-171")
permit (principal, action, resource)
when { Group::"g-1710" in Group::"g-1999" };
@id("policy-172")
permit (principal, action, resource)
when { Group::"g-1720" in Group::"g-1999" };
@id("policy-173")
permit (principal, action, resource)
when { Group::"g-1730" in Group::"g-1999" };
@id("policy-174")
permit (principal, action, resource)
when { Group::"g-1740" in Group::"g-1999" };
@id("policy-175")
permit (principal, action, resource)
when { Group::"g-1750" in Group::"g-1999" };
@id("policy-176")
permit (principal, action, resource)
when { Group::"g-1760" in Group::"g-1999" };
@id("policy-177")
permit (principal, action, resource)
when { Group::"g-1770" in Group::"g-1999" };
@id("policy-178")
permit (principal, action, resource)
when { Group::"g-1780" in Group::"g-1999" };
@id("policy-179")
permit (principal, action, resource)
when { Group::"g-1790" in Group::"g-1999" };
@id("policy-180")
permit (principal, action, resource)
when { Group::"g-1800" in Group::"g-1999" };
@id("policy-181")
permit (principal, action, resource)
when { Group::"g-1810" in Group::"g-1999" };
@id("policy-182")
permit (principal, action, resource)
when { Group::"g-1820" in Group::"g-1999" };
@id("policy-183")
permit (principal, action, resource)
when { Group::"g-1830" in Group::"g-1999" };
@id("policy-184")
permit (principal, action, resource)
when { Group::"g-1840" in Group::"g-1999" };
@id("policy-185")
permit (principal, action, resource)
when { Group::"g-1850" in Group::"g-1999" };
@id("policy-186")
permit (principal, action, resource)
when { Group::"g-1860" in Group::"g-1999" };
@id("policy-187")
permit (principal, action, resource)
when { Group::"g-1870" in Group::"g-1999" };
@id("policy-188")
permit (principal, action, resource)
when { Group::"g-1880" in Group::"g-1999" };
@id("policy-189")
permit (principal, action, resource)
when { Group::"g-1890" in Group::"g-1999" };
@id("policy-190")
permit (principal, action, resource)
when { Group::"g-1900" in Group::"g-1999" };
@id("policy-191")
permit (principal, action, resource)
when { Group::"g-1910" in Group::"g-1999" };
@id("policy-192")
permit (principal, action, resource)
when { Group::"g-1920" in Group::"g-1999" };
@id("policy-193")
permit (principal, action, resource)
when { Group::"g-1930" in Group::"g-1999" };
@id("policy-194")
permit (principal, action, resource)
when { Group::"g-1940" in Group::"g-1999" };
@id("policy-195")
permit (principal, action, resource)
when { Group::"g-1950" in Group::"g-1999" };
@id("policy-196")
permit (principal, action, resource)
when { Group::"g-1960" in Group::"g-1999" };
@id("policy-197")
permit (principal, action, resource)
when { Group::"g-1970" in Group::"g-1999" };
@id("policy-198")
permit (principal, action, resource)
when { Group::"g-1980" in Group::"g-1999" };
@id("policy-199")
permit (principal, action, resource)
when { Group::"g-1990" in Group::"g-1999" };
